' Keywords and names ignore case; LET is optional; REM and ' end a line; ":" alone is an empty statement.
' expect: PRINT  3   3 
' expect: PRINT  2 
10 let Total = 1: TOTAL = total + 2: rem PRINT "no"
20 print total; " "; ToTaL ' PRINT "no"
30 :: x1 = 2: Print X1
40 REM "an open quote in a comment
