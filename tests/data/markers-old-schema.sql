-- A markers file of an earlier schema (user_version 0): no emoji, colorHex or isSilent columns
-- yet, a row without a name and a row whose phase flag is text.
CREATE TABLE markers (rowKey INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT, marker TEXT, isPhase INTEGER);
INSERT INTO markers (id, marker, isPhase) VALUES ('7D444840-9DC0-11D1-B245-5FFDCE74FAD2', 'walking', 1);
INSERT INTO markers (id, marker, isPhase) VALUES ('8E555951-AED1-22E2-C356-6AAEDF85ABE3', NULL, 0);
INSERT INTO markers (id, marker, isPhase) VALUES ('9F666A62-BFE2-33F3-D467-7BBFE096BCF4', 'standing', 'yes');
INSERT INTO markers (id, marker, isPhase) VALUES ('A0777B73-C0F3-4404-E578-8CC0F1A7CD05', 'lying', NULL);
