@echo off
rem Runs the test programs of a bundle made by tools/windows-bundle, on Windows 10/11, from a
rem command prompt opened with "Run as administrator" in the signed-in user's desktop session.
rem The tests find the product, the host programs and the fixtures beside themselves.
rem   run-tests.cmd            logic, Windows and window tests
rem   run-tests.cmd update     also the update tests (needs Git for Windows and Python 3)
setlocal
cd /d "%~dp0"
net session >nul 2>&1
if errorlevel 1 (
    echo run-tests: open the command prompt with "Run as administrator" first.
    exit /b 2
)
if /i "%~1"=="update" (
    call :read_origin
    if errorlevel 1 exit /b 2
    call :find_python
    if errorlevel 1 exit /b 2
    call :find_git_bash
    if errorlevel 1 exit /b 2
)
set failed=0
call :run tests\vl_logic_tests.exe
call :run tests\vl_windows_tests.exe --gtest_filter=-Update*
if exist tests\vl_window_tests.exe call :run tests\vl_window_tests.exe --gtest_filter=-UpdateWindow*:ReleaseUpdate*:ReleaseSigner*
if /i "%~1"=="update" (
    call :run "%git_bash%" tests/windows/with_https_server.sh --product-origin %origin% tests/vl_windows_tests.exe --gtest_filter=Update*
    if exist tests\vl_window_tests.exe call :run "%git_bash%" tests/windows/with_https_server.sh --product-origin %origin% tests/vl_window_tests.exe --gtest_filter=UpdateWindow*
)
if %failed%==0 (echo All test programs passed.) else (echo %failed% test program^(s^) failed.)
exit /b %failed%

:run
echo == %* ==
%*
if errorlevel 1 set /a failed+=1
exit /b 0

rem The product's web origin, which tools/windows-bundle writes beside this script: the update
rem tests send it to their own server, so without it they cannot run as the product does.
:read_origin
set origin=
if exist web-origin.txt set /p origin=<web-origin.txt
if defined origin (
    echo run-tests: the product's web origin is %origin%
    exit /b 0
)
echo run-tests: web-origin.txt beside run-tests.cmd is missing or empty; it holds the product's
echo run-tests: web origin, which the update tests need. Make the bundle again with
echo run-tests: tools/windows-bundle and copy the whole folder.
exit /b 1

rem Python 3 as python.org installs it ("py -3"), then "python" and "python3". The full path of
rem the one that runs goes to the HTTPS server script as VL_PYTHON. On a clean Windows "python"
rem and "python3" are the Microsoft Store's aliases, which start no Python: running each one
rem tells them apart.
:find_python
set VL_PYTHON=
for %%c in ("py -3" "python" "python3") do (
    if not defined VL_PYTHON call :try_python %%~c
)
if defined VL_PYTHON (
    echo run-tests: Python 3 is %VL_PYTHON%
    exit /b 0
)
echo run-tests: the update tests need Python 3, and none of "py -3", "python" or "python3" runs it.
echo run-tests: install it from python.org (its "py" launcher is found first); the "python" of a
echo run-tests: clean Windows is only the Microsoft Store's alias.
exit /b 1

:try_python
for /f "usebackq delims=" %%p in (`%* -c "import sys; print(sys.executable if sys.version_info[0] == 3 else '')" 2^>nul`) do set "VL_PYTHON=%%p"
if defined VL_PYTHON if not exist "%VL_PYTHON%" set VL_PYTHON=
exit /b 0

rem Git Bash by its install path: the folder Git for Windows records in the registry, then its
rem default folder. A "bash" on PATH may be WSL's, which has no cygpath and cannot run these
rem Windows programs the way the script expects, so PATH is never asked.
:find_git_bash
set git_bash=
for %%k in (HKLM HKCU) do (
    if not defined git_bash (
        for /f "tokens=1,2,*" %%a in ('reg query "%%k\SOFTWARE\GitForWindows" /v InstallPath 2^>nul') do (
            if /i "%%a"=="InstallPath" if exist "%%c\bin\bash.exe" set "git_bash=%%c\bin\bash.exe"
        )
    )
)
if not defined git_bash if exist "%ProgramFiles%\Git\bin\bash.exe" set "git_bash=%ProgramFiles%\Git\bin\bash.exe"
if defined git_bash (
    echo run-tests: Git Bash is %git_bash%
    exit /b 0
)
echo run-tests: the update tests need Git Bash (Git for Windows), which is neither where the
echo run-tests: registry's SOFTWARE\GitForWindows InstallPath (HKLM, HKCU) says nor at
echo run-tests: "%ProgramFiles%\Git\bin\bash.exe". Install Git for Windows; WSL's bash does not serve.
exit /b 1
