# Copies IN to OUT with every line ending in CR LF, as Windows text has it:
#   cmake -DIN=README.md -DOUT=windows/README.md -P cmake/crlf.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
