' Any automation client's view of the server's identity class, created by its
' programmatic name and called late-bound through IDispatch. Prints the
' answers in the layout of "ddhost info" (without its icon depths, which a
' picture object does not tell) and checks what the layout does not show.
' Its last line says the checks passed; exit status 1 when one fails.
Option Explicit

Dim info, failed, id, menu, application, name, description, first, second
failed = False
Set info = CreateObject("DDCKQM_H5AC30204.KernelInformation")

Sub Show(key, value)
    WScript.Echo Left(key & Space(18), 18) & value
End Sub

Sub Check(passed, what)
    If Not passed Then
        WScript.Echo "FAILED: " & what
        failed = True
    End If
End Sub

' A picture object's size is in hundredths of a millimetre; at the screen's
' 96 dots an inch.
Function Pixels(himetric)
    Pixels = Round(himetric * 96 / 2540)
End Function

Function IconSize(picture)
    IconSize = Pixels(picture.Width) & "x" & Pixels(picture.Height)
End Function

Show "Device", info.DeviceName
Show "Description", info.DeviceDescription
Show "Manufacturer", info.ManufacturerName
Show "Version", """" & info.GetLocalVersion & """"
Show "Server", info.ServerName
Show "Loaded from", info.ServerPath
If info.ExternalHelpFile = "" Then
    Show "Help file", "(none)"
Else
    Show "Help file", info.ExternalHelpFile
End If
Show "Icons", "manufacturer " & IconSize(info.ManufacturerIcon) & "; device " & IconSize(info.DeviceIcon)
WScript.Echo "Standard menus"
For id = 0 To 13
    menu = info.StdMenuEntry(id)
    If menu = "" Then menu = "-"
    WScript.Echo "  " & Right(" " & id, 2) & "  " & menu
Next

For Each id In Array(-1, 0, 1, 12, 1000)
    Check info.ExtMenuEntry(id) = 0, "ExtMenuEntry(" & id & ") is 0"
Next

application = CLng(77)
name = "given name"
description = "given|de|Text"
On Error Resume Next
info.GetExtMenuDescription 3, application, name, description
Check Err.Number = 0, "GetExtMenuDescription takes its arguments by reference: " & Err.Description
On Error GoTo 0
Check application = 77 And name = "given name" And description = "given|de|Text", _
      "GetExtMenuDescription leaves its arguments as given"

Set first = info.ManufacturerIcon
Set second = info.ManufacturerIcon
Check Not (first Is second), "each read of an icon is a new picture object"
Check first.Type = 3 And info.DeviceIcon.Type = 3, "the icons are icon pictures"
Check first.Handle <> 0, "the picture holds an icon"

' A failure the script host does not report ends the script before this line.
If failed Then WScript.Quit 1
WScript.Echo "Late-bound checks passed"
