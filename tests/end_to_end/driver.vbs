Option Explicit
Dim driver, test, block, negative, positive, result, i, adc, tau, time, status, text, allBytes
Dim scriptArray(231)

Sub AwaitModules
    Do Until driver.ModulInfo = &H8A
    Loop
End Sub

Set driver = CreateObject("VekUsbDrv.CVekDrv")
negative = "kept"
result = driver.ReadTotals(negative, positive)
WScript.Echo "not connected: " & result & " " & negative & " " & CStr(IsEmpty(positive))

WScript.Echo "connect " & driver.DrvConnect(0, 0) & ", adapters " & driver.get_AdapterCount
AwaitModules
result = driver.ReadGPara(block)
WScript.Echo "read " & result & " type " & VarType(block)
WScript.Echo "write " & driver.WriteGPara(block)
WScript.Echo "script array " & driver.WriteGPara(scriptArray) & ", number " & driver.WriteGPara(5)
result = driver.ReadInfo(block)
WScript.Echo "info " & result & " type " & VarType(block)

driver.WriteTotals 1.5, "2000"
result = driver.ReadTotals(negative, positive)
WScript.Echo "totals " & result & " " & negative & " " & positive
WScript.Echo "start " & driver.DeviceReset & " " & driver.DeviceStartup

' 256 samples in a row have every status value.
driver.RecordSize = 256
driver.StartRecord
Do Until driver.RecordCount = 256
Loop
result = driver.CalcRecordInfo(0, 256, block)
WScript.Echo "statistics " & result & " type " & VarType(block)
allBytes = True
For i = 0 To 255
    status = "unwritten"
    driver.ReadMData adc, tau, time, status
    driver.FlowIndex = i
    If VarType(status) <> vbByte Then
        allBytes = False
    ElseIf status <> driver.FlowStat Or adc <> driver.FlowAdc Or time <> driver.FlowTime Then
        allBytes = False
    End If
Next
WScript.Echo "every status arrived as a byte: " & CStr(allBytes)
status = "kept"
result = driver.ReadMData(adc, tau, time, status)
WScript.Echo "nothing left: " & result & " " & status
WScript.Echo "disconnect " & driver.DrvDisconnect

Set test = CreateObject("VekUsbDrv.Test")
WScript.Echo "firmware " & test.FirmwareDownload("firmware.bin")
result = test.GetAdapterFwVersion(text)
WScript.Echo "version " & result & " " & text
result = test.ReadHexSwitch(status)
WScript.Echo "switch " & result & " " & status
test.UsbDebugInfo = 0
time = Empty
result = test.GetFrameString(0, text, time)
i = test.GetFrameStatus(0, status)
WScript.Echo "frame " & result & " " & Left(text, 2) & " " & i & " " & status & " " & TypeName(time)
time = "kept"
result = test.GetFrameString(-1, text, time)
WScript.Echo "no frame " & result & " " & text & " " & time
WScript.Echo "done"
