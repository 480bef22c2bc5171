' Prints the meter's totalisers. On 64-bit Windows: %windir%\SysWOW64\cscript totals.vbs
Set driver = CreateObject("VekUsbDrv.CVekDrv")
If driver.DrvConnect(0, 0) <> 1 Then WScript.Echo "No adapter answers." : WScript.Quit 1

deadline = DateAdd("s", 5, Now)
Do Until (driver.ModulInfo And 8) <> 0 Or Now > deadline   ' The display holds the totalisers.
Loop

result = driver.ReadTotals(reverse, forward)
If result <> 1 Then WScript.Echo "ReadTotals failed: 0x" & Hex(result) : WScript.Quit 1
WScript.Echo "Forward " & forward & ", reverse " & reverse
