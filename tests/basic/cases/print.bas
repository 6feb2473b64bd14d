' PRINT joins items after ";" or side by side, pads to the next zone of 14 columns after ","; a ";" or ","
' at the end keeps the line open: the next PRINT goes on with it, and the line is printed and spoken whole
' (before that, a key read, a sound or the end of the run print and say what it has so far, keeping it
' open). Numbers have a blank or minus before them and a blank after.
' expect: PRINT hello
' expect: PRINT ab 5 
' expect: PRINT ab            c
' expect: PRINT  1            x
' expect: PRINT a:b
' expect: PRINT X= 5 
' expect: PRINT aS
' expect: PRINT    abc   d
' expect: PRINT 123456789012345
' expect: PRINT   15
' expect: PRINT abc                         d
' expect: PRINT abc           
' expect: PRINT q
' expect: PRINT wait [mode 1]
' expect: BEEP
' expect: PRINT  done
' expect: PRINT end
10 PRINT "hello"
20 PRINT "a"; "b"; 5;
30 PRINT
40 PRINT "ab", "c"
50 PRINT 1,
60 PRINT "x"
70 PRINT "a:b" ' a colon inside a text is no separator
' Classic items: side by side without a separator, TAB and SPC, "," twice, ",;" and "?" for PRINT.
80 x = 5: a$ = "a": PRINT "X="x
90 PRINT a$"S"
100 PRINT TAB(4); "abc"; SPC(3); "d"
110 PRINT "123456789012345"; TAB(3); "15"
120 PRINT "abc",,"d"
130 PRINT "abc",;
140 PRINT
150 ? "q"
160 PRINT "wait";: BEEP: PRINT " done"
170 PRINT "end";
' CHR$(10) and CHR$(13) begin a new line.
' expect: PRINT a
' expect: PRINT b
' expect: PRINT 
' expect: PRINT c
' expect: PRINT last [mode 1]
180 PRINT : PRINT "a"; CHR$(10); "b": PRINT CHR$(13); "c"
190 PRINT "last";
