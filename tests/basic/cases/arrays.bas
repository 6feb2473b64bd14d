' Arrays: indices from 0; without DIM 0 to 10 in each dimension; indices are rounded to the nearest.
' expect: PRINT  100 
' expect: PRINT corner|
' expect: PRINT  5 
' expect: PRINT  7  0 
' expect: PRINT  9 
' expect: PRINT  7  x
' expect: PRINT  4  16  9  100  0 
' expect: PRINT -1  2 
' expect: PRINT  36  15  84 
10 FOR i = 0 TO 10: a(i) = i * i: NEXT: PRINT a(10)
20 DIM b$(2, 3): b$(2, 3) = "corner": PRINT b$(2, 3); b$(0, 0); "|"
30 DIM c(1000): c(1000) = 5: PRINT c(1000) + c(999)
40 m(1, 1) = 7: PRINT m(1, 1); m(10, 10)
50 PRINT a(2.9)
60 a = 7: a$ = "x": PRINT a; " "; a$
70 i = 2.5: j = 11.4: k = 0.6: PRINT a(i - 1); a(i + 1); a(i MOD 4); a(j - 1); a(k - 1)
80 i = -7: j = 8: PRINT i MOD 3; j MOD 3
90 i = 4: j = 9.5: PRINT 1 + a(i) + a(i - 2) - a(i - 4 + 1) + 11 - a(i - 2) + a(i - 1); a(i) - a(i - 3); a(j + 0) - a(j - 5.5)
