' Operators from the tightest: ^, unary -, * and /, MOD, + and -, comparisons, NOT, AND, OR.
' expect: PRINT  14 
' expect: PRINT -4 
' expect: PRINT  64 
' expect: PRINT  3 
' expect: PRINT  1 
' expect: PRINT  5 
' expect: PRINT -1 
' expect: PRINT -1 
' expect: PRINT -1 
' expect: PRINT  1   7 
' expect: PRINT -1 
' expect: PRINT  .5 
' expect: PRINT  20 
' expect: PRINT  2 
' expect: PRINT -1 
' expect: PRINT  2 
' expect: PRINT  0 
' expect: PRINT  0  -1 
' expect: PRINT  2 -1  4 -3  1  4 
10 PRINT 2 + 3 * 4
20 PRINT -2 ^ 2
30 PRINT 2 ^ 3 ^ 2
40 PRINT 10 - 4 - 3
50 PRINT 7 MOD 3 * 2
60 PRINT 2 + 7 MOD 4
70 PRINT 1 + 2 = 3
80 PRINT NOT 1 = 2
90 PRINT 1 = 1 AND 2 = 3 OR 4 = 4
100 PRINT 5 AND 3; " "; 5 OR 3
110 PRINT -7 MOD 3
120 PRINT 2 ^ -1
130 PRINT (2 + 3) * 4
140 PRINT 8 / 2 / 2
150 PRINT "a" + "b" = "ab"
160 PRINT 7.9 MOD 3
170 PRINT NOT 0 AND 0
180 PRINT 3 > 2 > 1; " "; 1 < 2 = -1
190 i = 7.5: j = -7: PRINT i MOD 3; j MOD 3; i \ 2; j \ 2; i MOD j; 1 + i MOD 5
