' Functions of numbers and texts, DEF FN, "\" and "^"; a function's name is never an array's.
' expect: PRINT  0  1  1  .7853982  2.718282  1  3 
' expect: PRINT  2 -2 -3  2  3 -1 
' expect: PRINT [   ]|***|aaa| 3  0  5 | 25 
' expect: PRINT  3.5  12  1  42  0  255 
' expect: PRINT  3  8  .125  1 
' expect: PRINT  25  10 x-x
' expect: PRINT  13 
' expect: PRINT ABC abc
' expect: PRINT  4 
10 PRINT SIN(0); COS(0); TAN(ATN(1)); ATN(1); EXP(1); LOG(EXP(1)); SQR(9)
20 PRINT FIX(2.7); FIX(-2.7); INT(-2.5); ABS(-2); CINT(2.5); SGN(-4)
30 PRINT "["; SPACE$(3); "]|"; STRING$(3, 42); "|"; STRING$(3, "abc"); "|"; INSTR("abcabc", "ca"); INSTR(4, "abcabc", "x"); INSTR(3, "abcabc", "b"); "|"; POS(0)
40 PRINT VAL("3.5"); VAL("12abc"); VAL(" 1 2"); VAL(" 42 "); VAL("%G"); VAL("&HFF")
50 PRINT 7 \ 2; 2 ^ 3; 2 ^ -3; 10 \ 3 MOD 2
60 DEF FNA(x) = x * x: DEF FNB$(a$, n) = a$ + "-" + LEFT$(a$, n): x = 10
70 PRINT FNA(5); x; FNB$("x", 1)
80 DEF FNC(x, y) = FNA(x) + FNA(y) - 12: PRINT FNC(3, 4)
90 PRINT UCASE$("abc"); " "; LCASE$("ABC")
100 DEF FNZ = 4: PRINT FNZ
' A function is there from when its DEF runs; a DEF of the same name that runs later replaces it.
' expect: PRINT  2 
' expect: PRINT  3 
' expect: PRINT  30 
110 DEF FNR(X) = X + 1: PRINT FNR(1)
120 DEF FNR(X) = X + 2: PRINT FNR(1): FOR I = 1 TO 2: IF I = 2 THEN PRINT FNT(3)
130 DEF FNT(X) = X * 10: NEXT
' A variable that is a function's parameter too has its own value again when the call returns, also where the
' call's value is added to it or taken from it.
' expect: PRINT  11 -11 
140 S = 5: DEF FNS(S) = S * 2: S = S + FNS(3): T = S: S = S - FNS(S): PRINT T; S
