#pragma once
// The adapters' entry points. They are linked into one program, which runs the one named
// by the file it was started as (see adapter_dispatch.hpp).

namespace adapters {

int sevenzip_main(int argc, char** argv);  // 7z.exe
int arj_main(int argc, char** argv);
int giftest_main(int argc, char** argv);
int lha_main(int argc, char** argv);
int nav_main(int argc, char** argv);
int netscan_main(int argc, char** argv);
int pak_main(int argc, char** argv);
int pkpak_main(int argc, char** argv);
int pkunpak_main(int argc, char** argv);
int pkunzip_main(int argc, char** argv);
int pkzip_main(int argc, char** argv);
int recom_main(int argc, char** argv);
int scan_main(int argc, char** argv);
int slmail_main(int argc, char** argv);
int sqz_main(int argc, char** argv);
int tdcheck_main(int argc, char** argv);
int validate_main(int argc, char** argv);
int zoo_main(int argc, char** argv);

}  // namespace adapters
