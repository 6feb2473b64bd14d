' SOUND wave, duration, tones; BEEP; CLICK. Wave 10 and a negative duration repeat the last ones.
' expect: SOUND 440 / 1 / 100
' expect: SOUND 300+400+2+1000 / 1 / 50
' expect: BEEP
' expect: CLICK 6
' expect: SOUND 200 / 3 / 50
10 SOUND 1, 100, 440
20 SOUND 10, 50, 300, 400.7, 0, 1000
30 BEEP: CLICK 6
40 SOUND 3, -1, 200
