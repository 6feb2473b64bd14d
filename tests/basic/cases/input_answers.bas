' INPUT: one answer fills every variable, items separated by commas; an answer with too few or too many
' items, or a text where a number belongs, is asked again after a message. A ";" after the prompt adds
' "? ", a "," does not; blanks around a number are allowed; quotes keep a comma in a text. LINE INPUT
' takes the whole line.
' input: 3,2
' input: 3
' input: 3,2,1
' input: abc, 2
' input:  42 ,  7
' input: "Novák, Jan", 5
' input: 12abc
' input: -1.5E1
' input: a, b, "c"
' expect: PRINT width and length?  [mode 1]
' expect: PRINT  3  2 
' expect: PRINT ?  [mode 1]
' expect: PRINT ?Redo from start
' expect: PRINT ?  [mode 1]
' expect: PRINT ?Redo from start
' expect: PRINT ?  [mode 1]
' expect: PRINT ?Redo from start
' expect: PRINT ?  [mode 1]
' expect: PRINT  42  7 
' expect: PRINT name, age [mode 1]
' expect: PRINT Novák, Jan| 5 
' expect: PRINT ?  [mode 1]
' expect: PRINT ?Redo from start
' expect: PRINT ?  [mode 1]
' expect: PRINT -15 
' expect: PRINT a, b, "c"|
10 INPUT "width and length"; h, v: PRINT h; v
20 INPUT h, v: PRINT h; v
30 INPUT "name, age", n$, a: PRINT n$; "|"; a
40 INPUT x: PRINT x
50 LINE INPUT l$: PRINT l$; "|"
