@echo off
rem The nightly run of quorl-bulletin, for the Task Scheduler (see
rem README.txt). Set the game's folder and DOSBox's drive C: on the line
rem below; the log goes to nightly.log beside this file.
"%~dp0quorl-bulletin.exe" -C D:\dosbox\c\DOORS\QUORL --drive C=D:\dosbox\c >> "%~dp0nightly.log" 2>&1
