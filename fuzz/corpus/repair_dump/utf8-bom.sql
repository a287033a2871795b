PRAGMA foreign_keys=OFF;
ROLLBACK; -- due to errors
