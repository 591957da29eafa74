@echo off
rem The live panel, on this computer only: open http://127.0.0.1:8018/ in a
rem browser and fly it there. Close this window (or press Ctrl-C) to end it.
"%~dp0live\gauge-host.exe" serve --panel "%~dp0." %*
pause
