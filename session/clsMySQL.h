// The database session module: the session class, the result classes, the
// exception family and the quoting of text values for SQL statements.
#pragma once

#include "session/escape_string.h"
#include "session/exceptions.h"
#include "session/mysql.h"
#include "session/mysql_data.h"
