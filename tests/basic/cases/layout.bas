' The line is 80 columns wide, as on the classic screen: an item that does not fit in the rest of the line
' begins the next one; TAB(n) left of the cursor goes to the next line and past 80 wraps; "," from column 57
' on begins a new line; a line filled to its 80th column is followed by an empty one; TAB and SPC at the
' end keep the line open.
' expect: PRINT  1  2  3  4  5  6  7  8  9  10  11  12  13  14  15  16  17  18  19  20  21  22 
' expect: PRINT  23 
' expect: PRINT X                                                                              
' expect: PRINT YES
' expect: PRINT ABCDEF
' expect: PRINT   G
' expect: PRINT A                  B
' expect: PRINT --------------------------------------------------------------------------------
' expect: PRINT 
' expect: PRINT ------------------------------------------------------------
' expect: PRINT N
' expect: PRINT J   K  L
' expect: PRINT W           X
10 FOR I = 1 TO 23: PRINT I;: NEXT: PRINT
20 PRINT "X"; TAB(80); "YES"
30 PRINT "ABCDEF"; TAB(3); "G"
40 PRINT "A"; TAB(100); "B"
50 PRINT STRING$(80, "-")
60 PRINT STRING$(60, "-"), "N"
70 PRINT "J"; TAB(5)
80 PRINT "K"; SPC(82)
90 PRINT "L"
100 PRINT "W"; TAB(-3); "X"
