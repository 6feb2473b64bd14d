' DATA items are read in order over the whole program; RESTORE starts again, RESTORE n at line n.
' expect: PRINT  1  -2.5  a, b|hello world| 300 
' expect: PRINT six
' expect: PRINT  1 
' expect: PRINT -2.5 
' expect: PRINT  7 7|
10 DATA 1, -2.5, "a, b", hello world , 3E2
20 READ a, b, c$, d$, e
30 PRINT a; " "; b; " "; c$; "|"; d$; "|"; e
40 RESTORE 60: READ x$: PRINT x$
50 RESTORE: READ y: PRINT y: READ z: PRINT z
60 DATA "six": DATA 7
70 RESTORE 60: READ x$, n: PRINT n;
80 RESTORE 60: READ a$, n$: PRINT n$; "|"
