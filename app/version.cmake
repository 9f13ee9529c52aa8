# Writes the version header at build time: DOV_VERSION from the project,
# the date of this build (UTC, or SOURCE_DATE_EPOCH when it is set). The
# file is rewritten only when its text changes.
#   cmake -DDOV_VERSION=x.y.z -DIN=version.h.in -DOUT=version.h -P version.cmake
string(TIMESTAMP DOV_BUILD_DATE "%Y-%m-%d" UTC)
configure_file(${IN} ${OUT} @ONLY)
