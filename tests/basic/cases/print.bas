' PRINT joins items after ";", pads to the next zone of 8 columns after ",", and its mode follows the end.
' expect: PRINT hello
' expect: PRINT ab5 [mode 1]
' expect: PRINT 
' expect: PRINT ab      c
' expect: PRINT 1 [mode 2]
' expect: PRINT x
' expect: PRINT a:b
10 PRINT "hello"
20 PRINT "a"; "b"; 5;
30 PRINT
40 PRINT "ab", "c"
50 PRINT 1,
60 PRINT "x"
70 PRINT "a:b" ' a colon inside a text is no separator
