#pragma once
// What an earlier run of this board left behind when it was killed, dealt with before this
// run touches the work directory or the uploads.

// Stops the tools the earlier run left running in this work directory and waits for them,
// marks this run's tools so that a later run can do the same, and settles the conversion
// it left unfinished, then removes the temporaries of ours it left in the upload and the
// board directory. Ends the run when a tool cannot be stopped.
void settle_earlier_run();
// A work directory made just now for this run alone has no earlier tools to look for
// (the search reads every process of the system).
void earlier_run_set_fresh_work_dir(bool fresh);
