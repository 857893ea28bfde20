@echo off
rem Runs the test programs of a bundle made by tools/windows-bundle, on Windows 10/11, from a
rem command prompt opened with "Run as administrator" in the signed-in user's desktop session.
rem The tests find the product, the host programs and the fixtures beside themselves.
rem   run-tests.cmd            logic, Windows and window tests
rem   run-tests.cmd update     also the update tests (needs Git Bash, Python 3 and OpenSSL)
setlocal
cd /d "%~dp0"
net session >nul 2>&1
if errorlevel 1 (
    echo run-tests: open the command prompt with "Run as administrator" first.
    exit /b 2
)
set failed=0
call :run tests\vl_logic_tests.exe
call :run tests\vl_windows_tests.exe --gtest_filter=-Update*
if exist tests\vl_window_tests.exe call :run tests\vl_window_tests.exe --gtest_filter=-UpdateWindow*
set /p origin=<web-origin.txt
if /i "%~1"=="update" (
    call :run bash tests/windows/with_https_server.sh tests/vl_windows_tests.exe --gtest_filter=Update*
    if exist tests\vl_window_tests.exe call :run bash tests/windows/with_https_server.sh --product-origin %origin% tests/vl_window_tests.exe --gtest_filter=UpdateWindow*
)
if %failed%==0 (echo All test programs passed.) else (echo %failed% test program^(s^) failed.)
exit /b %failed%

:run
echo == %* ==
%*
if errorlevel 1 set /a failed+=1
exit /b 0
