' FOR tests before each pass, the first too; the counter keeps the value that failed the test (a start past the
' limit skips the body and leaves the counter one step on).
' expect: PRINT  146   50   40 
' expect: PRINT  0   6 
' expect: PRINT  1  1 
' expect: PRINT  1  2 
' expect: PRINT  2  1 
' expect: PRINT  2  2 
' expect: PRINT  1 
' expect: PRINT  3 
' expect: PRINT out 3   1 
' expect: PRINT  1.25 
10 n = 0: FOR i = 1500 TO 50 STEP -10: n = n + 1: last = i: NEXT i
20 PRINT n; " "; last; " "; i
30 n = 0: FOR i = 5 TO 1: n = n + 1: NEXT: PRINT n; " "; i
40 FOR i = 1 TO 2: FOR j = 1 TO 2: PRINT i; j: NEXT j, i
50 FOR i = 1 TO 3: IF i = 2 THEN 70
60 PRINT i
70 NEXT i
80 FOR i = 1 TO 2: FOR j = 1 TO 5: NEXT i: PRINT "out"; i; " "; j
90 FOR i = 0 TO 1 STEP 0.25: NEXT: PRINT i
