' The classic number forms, as PRINT writes them (STR$ without the blank after): a blank or a minus sign,
' at most seven significant digits, no 0 before the point, an exponent from 1E+07 up and below seven places.
' expect: PRINT | .1 |
' expect: PRINT |-.5 |
' expect: PRINT | 100 |
' expect: PRINT | 9999999 |
' expect: PRINT | 1E+07 |
' expect: PRINT | 1.234568E+08 |
' expect: PRINT | .6666667 |
' expect: PRINT | .0001234 |
' expect: PRINT | 1.234567E-03 |
' expect: PRINT | 1.5E-09 |
' expect: PRINT |-1E+20 |
' expect: PRINT | 3.141593 |
' expect: PRINT | 0 |
' expect: PRINT | 1.5|-2|
10 DATA 0.1, -0.5, 100, 9999999, 10000000, 123456789, 0, 0.0001234, 0.001234567, 1.5E-9, -1E20, 0
20 FOR i = 1 TO 12: READ x: IF i = 1 THEN x = 1 - 0.9
30 IF i = 7 THEN x = 2 / 3
40 IF i = 12 THEN x = ATN(1) * 4
50 PRINT "|"; x; "|": NEXT i
60 PRINT "|"; -0; "|"
70 PRINT "|"; STR$(1.5); "|"; STR$(-2); "|"
