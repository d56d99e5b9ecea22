#ifndef QKPAGE_BATCH_OUTPUT_H
#define QKPAGE_BATCH_OUTPUT_H

// Writing a batch's results: the output folder made and checked, and one input of a
// plan analysed into it. Every program that runs batches (the page tool's threads, the
// Python module's cluster workers) calls these, so that results get the same names,
// bytes and error lines wherever they are made.

#include <string>
#include <vector>

#include "batch_plan.h"
#include "process.h"

namespace qkpage {

// Makes the output folder and checks that files can be made in it. False, with the
// line to print ("cannot make the output folder OUT: <reason>"), when not.
bool PrepareOutputFolder(const std::string& out_dir, std::string& error);

// The paths whose temporary files a run over these inputs removes before it starts (and,
// where workers may have been killed, once it is done): every result and picture, and
// the output folder's probe file of PrepareOutputFolder.
std::vector<std::string> BatchOutputs(const std::string& out_dir,
                                      const std::vector<BatchInput>& inputs);

// Whether the JSON result of `input` is in the output folder (a result is only ever
// there complete, being renamed into place).
bool HasResult(const std::string& out_dir, const BatchInput& input);

// Analyses `input` into the output folder: its pictures first (with `overlays`), then
// its JSON (JsonText and a newline), each under a temporary name renamed into place once
// complete; the result's folder is made when missing. The errors of the returned result
// are the lines to print after "FILE: ", a failure to write included. Never throws.
FileResult AnalyseIntoFolder(const BatchInput& input, const std::string& out_dir,
                             const FileOptions& options, bool overlays);

}  // namespace qkpage

#endif
