Option Explicit
Dim manager, i, first, last, text, nr, result

Sub Store(address, values)
    For i = 0 To UBound(values)
        manager.SetMemory address + i, values(i)
    Next
End Sub

Set manager = CreateObject("Tresko.NovramManager")
text = WScript.Arguments(0)
manager.SetPathConfig text
WScript.Echo "file " & manager.SetConfigfile("converter.ini")
manager.SetConfigurationMemory

For i = 0 To 231
    manager.SetMemory i, 0
Next
Store 0, Array(&H42, &H48)
Store 20, Array(&H01, &HF4)
Store 228, Array(&H20, &H26, &H04, &H17)
manager.SetString "DEV_volume_unit", "barrel"
manager.SetString "COM_tagnumber_device", "FT-1"
manager.Decoding

WScript.Echo "size " & manager.GetFloat("GEN_size_DN")
manager.GetRange "GEN_time_constant_tau", first, last
WScript.Echo "damping " & manager.GetInt("GEN_time_constant_tau") & " in " & first & ".." & last & _
    " at " & manager.GetAdress("GEN_time_constant_tau")
manager.GetString "COM_tagnumber_device", text
WScript.Echo "tag [" & text & "]"
manager.GetBcdString "DEV_amplifier_number", text
WScript.Echo "serial " & text
manager.GetTooltip "GEN_time_constant_tau", text
WScript.Echo "tip " & text
text = "kept"
manager.GetTooltip "GEN_trigger", text
WScript.Echo "no tip " & text

manager.SetBeginItems "GEN_volume_unit"
Do
    result = manager.GetNextItem("GEN_volume_unit", nr, text)
    WScript.Echo result & " " & nr & " " & text
Loop Until result = -1
nr = "kept"
result = manager.GetNextItem("GEN_gkl", nr, text)
WScript.Echo "not a selection: " & result & " " & nr

manager.SetSelectedNumber "GEN_volume_unit", 1
WScript.Echo "factor " & manager.GetFactorSelectedItem("GEN_volume_unit")
text = "GEN_volume_unit"
WScript.Echo "types " & manager.IsBitType(text) & manager.IsIntType(text) & manager.IsFloatType(text) & _
    manager.IsStringType(text)

manager.SetInt "GEN_time_constant_tau", 7
manager.Coding
WScript.Echo "image " & manager.GetMemory(20) & " " & manager.GetMemory(21) & " " & manager.GetMemory(32)
WScript.Echo "done"
