#pragma once
// The exit status a testing or unpacking adapter gives when the check could not be made on
// this system (its tool missing, hung or crashed, or the host's disk refusing the files): the
// archive may be sound, so velmoro neither passes nor deletes the upload. No DOS archiver
// uses this code. Header only: the adapters and velmoro both read it.

constexpr int CHECK_NOT_MADE = 120;
