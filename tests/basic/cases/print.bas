' PRINT joins items after ";" or side by side, pads to the next zone of 14 columns after ","; a ";" or ","
' at the end keeps the line open. Numbers have a blank or minus before them and a blank after.
' expect: PRINT hello
' expect: PRINT ab 5  [mode 1]
' expect: PRINT 
' expect: PRINT ab            c
' expect: PRINT  1             [mode 1]
' expect: PRINT x
' expect: PRINT a:b
10 PRINT "hello"
20 PRINT "a"; "b"; 5;
30 PRINT
40 PRINT "ab", "c"
50 PRINT 1,
60 PRINT "x"
70 PRINT "a:b" ' a colon inside a text is no separator
' Classic items: side by side without a separator, TAB and SPC, "," twice, ",;" and "?" for PRINT.
' expect: PRINT X= 5 
' expect: PRINT aS
' expect: PRINT    abc   d
' expect: PRINT 123456789012345
' expect: PRINT   15
' expect: PRINT abc                         d
' expect: PRINT abc            [mode 1]
' expect: PRINT 
' expect: PRINT q
80 x = 5: a$ = "a": PRINT "X="x
90 PRINT a$"S"
100 PRINT TAB(4); "abc"; SPC(3); "d"
110 PRINT "123456789012345"; TAB(3); "15"
120 PRINT "abc",,"d"
130 PRINT "abc",;
140 PRINT
150 ? "q"
