' INPUT opens the input dialog; a number variable gets VAL of the line. INKEY$ takes the pending key.
' input: Jana
' input: 41
' key: 
' key: x
' expect: PRINT name?  [mode 1]
' expect: PRINT ?  [mode 1]
' expect: PRINT hi Jana  42 
' expect: KEY x
' expect: PRINT key x
10 INPUT "name"; n$
20 INPUT age
30 PRINT "hi "; n$; " "; age + 1
40 k$ = INKEY$: IF k$ = "" THEN 40
50 PRINT "key "; k$
