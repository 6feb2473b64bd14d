' The classic statements: IF ... THEN ... ELSE, ON ... GO TO, GO SUB, DIM of many arrays and dimensions,
' NEXT i, j, REM run into its comment, WHILE ... WEND, SWAP, POKE and PEEK, whole-number variables, DEFINT
' and DEFSTR, a FOR with STEP 0, CLS, a line with keywords and names run together, the signs "=>", "=<" and
' "><", "FN" apart from the function's name.
' expect: PRINT yes
' expect: PRINT no
' expect: PRINT 20
' expect: PRINT two
' expect: PRINT sub
' expect: PRINT  24  7 
' expect: PRINT  3  3 
' expect: PRINT  1  2  4 
' expect: PRINT b a 2  1 
' expect: PRINT  200  255 
' expect: PRINT  3 -3  2 
' expect: PRINT  4 text
' expect: PRINT  5 
' expect: PRINT after cls
' expect: PRINT  7  1  3 
' expect: PRINT  3 
10 REMARKABLE: this line is a comment
20 a = 1: IF a = 1 THEN PRINT "yes" ELSE PRINT "no"
30 IF a = 2 THEN PRINT "yes" ELSE PRINT "no"
40 IF a = 2 THEN 50 ELSE 60
50 PRINT "10"
60 IF a = 1 THEN IF a = 2 THEN PRINT "x" ELSE PRINT "20"
70 ON 2 GO TO 80, 90
80 PRINT "one"
90 PRINT "two": GO SUB 600
100 DIM b(2, 3, 4), c$(5), d(3): b(2, 3, 4) = 24: d(3) = 7: PRINT b(2, 3, 4); d(3)
110 FOR i = 1 TO 3: FOR j = 1 TO 3: NEXT j, i: PRINT i - 1; j - 1
120 n = 1: WHILE n < 5: PRINT n;: n = n * 2: WEND: PRINT
130 x$ = "a": y$ = "b": p = 1: q = 2: SWAP x$, y$: SWAP p, q: PRINT x$; " "; y$; p; q
140 POKE 1000, 200: POKE 1001, 255: PRINT PEEK(1000); PEEK(1001)
150 k% = 2.6: m% = -2.6: n% = 2.4: PRINT k%; m%; n%
160 DEFINT i: DEFSTR t: i = 3.7: t = "text": PRINT i; t
170 s = 0: FOR z = 1 TO 2 STEP 0: s = s + 1: IF s = 5 THEN 190
180 NEXT z
190 PRINT s
200 CLS: PRINT "after cls"
210 FORk=1TO3:q=q+k:NEXTk:IFq>5THENPRINTq;k-3;LEN("abc")
215 DEF FN D(x) = x + 1: IF 2 => 1 AND 1 =< 1 AND 1 >< 2 THEN PRINT FN D(2)
220 GOTO 400
' CLEAR empties every variable and array; RUN starts again with them cleared.
' expect: PRINT  0 | 0 
' expect: PRINT again 0 
' expect: PRINT again 0 
400 v = 5: v$ = "x": b(1, 1, 1) = 3: CLEAR 200: PRINT v; v$; "|"; b(1, 1, 1)
410 k = PEEK(2000) + 1: POKE 2000, k: IF k > 2 THEN POKE 2000, 0: END
420 PRINT "again"; n: n = 1: RUN 410
600 PRINT "sub": RETURN
