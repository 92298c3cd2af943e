#pragma once
// The exit status a testing or unpacking adapter gives when the check could not be made on
// this host, because its tool is missing, hung or crashed, or the disk refuses the files: the
// archive may be sound, so velmoro neither passes nor deletes the upload. No DOS archiver
// uses this code. Header only: the adapters and velmoro both read it.

constexpr int CHECK_NOT_MADE = 120;
