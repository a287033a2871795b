PRAGMA foreign_keys=OFF;
BEGIN TRANSACTION;
CREATE TABLE login (id INTEGER PRIMARY KEY, data TEXT);
INSERT INTO login VALUES(1,'{"tmid":20000000042,"nick":"小明","lgtk":"x"}');
CREATE TABLE datacache (id INTEGER PRIMARY KEY AUTOINCREMENT, tmId INTEGER, type INTEGER, lessonId INTEGER, resourceId TEXT, filePath TEXT, fileSize INTEGER, data TEXT, progress INTEGER DEFAULT 0);
INSERT INTO datacache VALUES(1,20000000042,1,22,'r-1','/home/s/CourseCache/视频/数学/lesson.mp4',1000,'{"goodsType":"single"}',0);
INSERT INTO datacache VALUES(2,20000000042,2,23,'r-2',replace('/home/s/CourseCache/讲义/数学/line\nbreak.pdf','\n',char(10)),2000,'it''s "quoted"',0);
CREATE TABLE IF NOT EXISTS "odd name" (x BLOB);
INSERT INTO "odd name" VALUES(X'00ff10');
DELETE FROM sqlite_sequence;
INSERT INTO sqlite_sequence VALUES('datacache',2);
CREATE INDEX idx ON datacache(lessonId);
ROLLBACK; -- due to errors



