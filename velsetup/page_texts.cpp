#include "velsetup/page_texts.hpp"

namespace {

const std::vector<FooterPiece> FIRST_FOOTER = {
    {7, "Pick # to edit"}, {6, "<PgDn> = next page"}, {6, "<ESC> to save or quit"}, {7, nullptr}};
const std::vector<FooterPiece> MIDDLE_FOOTER = {{2, "Pick # to edit"},
                                                {1, "<PgDn> = next page"},
                                                {1, "<PgUp> = prior page"},
                                                {1, "<ESC> to save or quit"},
                                                {2, nullptr}};
const std::vector<FooterPiece> LAST_FOOTER = {
    {7, "Pick # to edit"}, {6, "<PgUp> = prev page"}, {6, "<ESC> to save or quit"}, {7, nullptr}};

const PageText PAGES[] = {
    {1,
     "Directories/Drives",
     {
         {6, 1, "{y(1)} Drive & path for temporary directory ({wMUST NOT EXIST!}):"},
         {8, 1, "{y(2)} Drive & path to {cARJ.EXE}: ({gARJ archive format})"},
         {10, 1, "{y(3)} Drive & path to {cLHA.EXE}: ({gLZH archive format})"},
         {12, 1, "{y(4)} Drive & path to {cPKUNZIP.EXE} and {cPKZIP.EXE}: ({gZIP archive format})"},
         {14, 1, "{y(5)} Drive & path to {cPAK.EXE}: ({gPAK archive format})"},
         {16, 1, "{y(6)} Drive & path to {cZOO.EXE}: ({gZOO archive format})"},
         {18, 1, "{y(7)} Drive & path to {cPKUNPAK.EXE} and {cPKPAK.EXE}: ({gARC archive format})"},
         {20, 1, "{y(8)} Drive & path to {cSQZ.EXE}: ({gSQZ archive format})"},
     },
     FIRST_FOOTER},
    {2,
     "Directories/Drives continued",
     {
         {6, 1,
          "{y(1)} Drive & path to {cSCAN.EXE}, {cNETSCAN.EXE}, or {cNAV.EXE} {wWITH FILENAME} or "
          "{cNONE}:"},
         {8, 1,
          "{y(2)} Command line params for {cScan}, {cNetScan}, {cNorton AV} or {cNONE} (Default "
          "params):"},
         {10, 1, "{y(3)} Drive & path to {cGIFTEST.EXE}:"},
         {12, 1, "{y(4)} Drive & path to {cRECOM.EXE}:"},
         {14, 1, "{y(5)} Drive & path to {cTDCHECK.EXE}:"},
         {16, 1,
          "{y(6)} Drive & path to an {wEXISTING} directory where failed files will be moved to:"},
     },
     MIDDLE_FOOTER},
    {3,
     "Options Setup",
     {
         {6, 1, "{y(1)} Archive format conversion - Do you want to convert to:"},
         {7, 1,
          "      {yA)}{cARJ}, {yB)}{cLZH}, {yC)}{cZIP}, {yD)}{cPAK}, {yE)}{cZOO}, {yF)}{cARC}, "
          "{yG)}{cSQZ} or {yH)}{cNo conversion}?"},
         {9, 1, "{y(2)} If you have registered PKZIP, do you want to add Auth. Verification?"},
         {11, 1, "{y(3)} ZIP & ARJ comments - Do you want to:"},
         {12, 1, "      {yA)}{cStrip comments}, {yB)}{cReplace comments}, or {yC)}{cNone}?"},
         {14, 1, "{y(4)} Date testing files inside archives -"},
         {15, 1, "      Delete if how many file dates are before year below? (0 skips test)"},
         {16, 1, "{y(5)   }If testing, year to check for? (YYYY)"},
         {18, 1, "{y(6)} Adding a file to archives (BBS ad, etc.) - Type NONE to skip"},
         {19, 1, "      What file should be added?"},
         {21, 1,
          "{y(7)} If a file fails, {yA)}{cDelete it}, or {yB)}{cMove it to holding directory}?"},
         {23, 1, "{y(8)} Display status line during processing?"},
     },
     MIDDLE_FOOTER},
    {4,
     "Searchlight(C) BBS Setup",
     {
         {6, 1, "{y(1)} Drive & path to {cVALIDATE.EXE}:"},
         {8, 1, "{y(2)} Drive & path to {cSLMAIL.EXE}:"},
         {10, 1, "{y(3)} Drive & path to the file {cUPLIST.BBS} ({gSearchlight home directory}):"},
         {12, 1, "{y(4)} Do you want reports sent to you via {cSLMail}?"},
         {13, 1,
          "{rFor 5 & 6, enter multi-word names with underscore as separator - Ex. JOE_SMITH}"},
         {14, 1, "{y(5)   }Send to user (#1):"},
         {15, 1, "{y(6)   }Send to user (#2), or type NONE:"},
         {16, 1, "{y(7)} If a virus is detected in an upload, lower the user's"},
         {17, 1,
          "      {yA)}{cFiles access}, {yB)}{cBBS access}, {yC)}{cBoth}, or {yD)}{cDon't change "
          "access}?"},
         {18, 1, "{y(8)   }If A or C, lower Files access to:"},
         {19, 1, "{y(9)   }If B or C, lower BBS access to:"},
         // Character 255 fills the first two gaps of the warning.
         {20, 1,
          "{y(A)} Replace long descrip. with contents of DESC.SDI ({wNOT\xFF"
          "FOR\xFF"
          "SL 3.5+!})?"},
     },
     MIDDLE_FOOTER},
    {5,
     "GIF Processing Setup",
     {
         {6, 1, "{y(1)} What is the minimum resolution/colors to accept?"},
         {6, 59, "x"},
         {6, 65, "x"},
         {7, 1, "{y(2)} Do you want to accept GIFLite'd GIF's?"},
     },
     LAST_FOOTER},
    {PAGE_EXIT,
     "Exitting...",
     {
         {6, 1,
          "Would you like to {yA)}{cSAVE} changes, {yB)}{cDISCARD} changes, or {yC)}{cCANCEL}?"},
     },
     {}},
};

}  // namespace

const PageText* page_text(int page) {
  for (const PageText& text : PAGES)
    if (text.number == page) return &text;
  return nullptr;
}
