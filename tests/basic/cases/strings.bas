' Text functions; texts are bytes of Windows-1250, one per letter.
' expect: PRINT Hello|world|world|wor| 12 
' expect: PRINT  13.5   7   7   255   16 
' expect: PRINT A 97 "
' expect: PRINT say hi
' expect: PRINT čajík 3 
' expect: PRINT ||abc|abc
' expect: PRINT aabayx 97  4 
10 a$ = "Hello, world"
20 PRINT LEFT$(a$, 5); "|"; RIGHT$(a$, 5); "|"; MID$(a$, 8); "|"; MID$(a$, 8, 3); "|"; LEN(a$)
30 PRINT VAL("12.5") + 1; " "; VAL(" 7"); " "; VAL("7 "); " "; VAL("%FF"); " "; VAL("%10")
40 PRINT CHR$(65); ASC("a"); CHR$(34)
50 PRINT "say ""hi"""
60 PRINT "čaj" + "ík"; LEN("čaj")
70 PRINT MID$("abc", 5); "|"; LEFT$("abc", -1); "|"; RIGHT$("abc", 10); "|"; RIGHT$("abc", 2.9)
' A text variable joined to its own end, and MID$, ASC and LEN of a variable.
80 t$ = "a": t$ = t$ + t$ + "b": u$ = "x": u$ = "y" + u$: t$ = t$ + MID$(t$, 2, 1): PRINT t$; u$; ASC(t$); LEN(t$)
