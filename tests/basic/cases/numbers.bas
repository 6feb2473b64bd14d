' Numbers print the classic way (see number_forms.bas); functions of numbers.
' expect: PRINT  5 
' expect: PRINT  .5 
' expect: PRINT -3 
' expect: PRINT  1E+20 
' expect: PRINT  1E+15   1E+16   .00001   .000001   0 
' expect: PRINT  .3333333 
' expect: PRINT  .3 
' expect: PRINT  2  -3   3  -1  0  1   4 
' expect: PRINT  2.5!
' expect: PRINT  0 
10 PRINT 5
20 PRINT .5
30 PRINT -3
40 PRINT 1E20
50 PRINT 1E15; " "; 1e+16; " "; 0.00001; " "; 0.000001; " "; -0
60 PRINT 1 / 3
70 PRINT 0.1 + 0.2
80 PRINT INT(2.7); " "; INT(-2.5); " "; ABS(-3); " "; SGN(-2); SGN(0); SGN(5); " "; SQR(16)
90 PRINT STR$(2.5) + "!"
100 PRINT PEEK(70000) - PEEK(70000)
