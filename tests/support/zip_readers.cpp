#include "tests/support/zip_readers.hpp"

#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

const std::string UNZIP = "/usr/bin/unzip";
const std::string SEVEN_ZIP = "/usr/bin/7z";
const std::string BSDTAR = "/usr/bin/bsdtar";
const std::string PYTHON = "/usr/bin/python3";

bool unzip_reads(const std::string& archive) { return run_program(UNZIP, {"-tqq", archive}).code == 0; }
bool bsdtar_reads(const std::string& archive) { return run_program(BSDTAR, {"-xOf", archive}).code == 0; }
bool python_reads(const std::string& archive) {
  std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nsys.exit(1 if z.testzip() else 0)";
  return run_program(PYTHON, {"-c", script, archive}).code == 0;
}

struct Reader {
  bool IndependentZipReaders::*asked;
  const std::string* program;
  bool (*reads)(const std::string&);
};

const Reader READERS[] = {{&IndependentZipReaders::unzip, &UNZIP, unzip_reads},
                          {&IndependentZipReaders::seven_zip, &SEVEN_ZIP, seven_zip_reads},
                          {&IndependentZipReaders::bsdtar, &BSDTAR, bsdtar_reads},
                          {&IndependentZipReaders::python, &PYTHON, python_reads}};

}  // namespace

// 7-Zip warns about the program ahead of a self-extractor, and still reads every member.
bool seven_zip_reads(const std::string& archive) {
  ProgramRun run = run_program(SEVEN_ZIP, {"t", archive});
  return run.code == 0 || (run.code == 1 && run.out.find("Everything is Ok") != std::string::npos);
}

PkunzipJudgement judge_with_pkunzip(const std::string& archive) {
  PkunzipJudgement judgement;
  TempDir work;
  write_file(work.at("OUT/.keep"), "");
  ProgramRun test = run_program(adapter("pkunzip.exe"), {"-t", archive});
  ProgramRun unpack = run_program(adapter("pkunzip.exe"), {"-o", archive, work.at("OUT") + "\\"});
  judgement.test = test.code;
  judgement.unpack = unpack.code;
  judgement.err = test.err + unpack.err;
  for (const auto& file : files_in(work.at("OUT"))) {
    if (file.first != ".keep") judgement.files.push_back(file);
  }
  return judgement;
}

void expect_independent_zip_readers(const std::string& archive, bool reads, IndependentZipReaders which) {
  for (const Reader& reader : READERS) {
    if (which.*reader.asked && have_program(*reader.program)) {
      EXPECT_EQ(reader.reads(archive), reads) << *reader.program;
    }
  }
}
