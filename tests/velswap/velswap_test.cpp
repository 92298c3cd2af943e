// The screen swap on an in-memory PC, and the real program on a memory image.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/bbs_machine.hpp"
#include "platform/programs.hpp"
#include "tests/support/test_support.hpp"
#include "velswap/swap.hpp"
#include "velswap/swap_image.hpp"

namespace fs = std::filesystem;

namespace {

// The sample PC: the service's answer at 0040:0100 and the data block at 0050:0100
// (linear 0500h and 0600h), so that a segment taken for an offset misses the block.
constexpr FarPointer ANSWER = {0x0040, 0x0100};
constexpr FarPointer BLOCK = {0x0050, 0x0100};
constexpr uint32_t BLOCK_LINEAR = 0x600;
constexpr uint32_t BLOCK_BYTES = 0x80;
constexpr size_t SAMPLE_BYTES = BLOCK_LINEAR + BLOCK_BYTES;
constexpr FarPointer VIDEO_NOW = {0xC000, 0x0140};
constexpr FarPointer KEYBOARD_NOW = {0xF000, 0xE82E};
constexpr FarPointer VIDEO_KEPT = {0x1234, 0x0567};
constexpr FarPointer KEYBOARD_KEPT = {0x1234, 0x089A};

void write_answer(MemoryMachine& pc, uint16_t ax, uint16_t bx, uint16_t cx) {
  far_pointer_write(pc, ANSWER, {bx, ax});                  // AX, then BX
  far_pointer_write(pc, far_add(ANSWER, 4), {0x4444, cx});  // CX, then DX
}

// A PC with the BBS loaded, its switch byte on; every other byte of the block carries a
// pattern, so that a stray write shows.
MemoryMachine sample_pc() {
  MemoryMachine pc;
  pc.memory.assign(SAMPLE_BYTES, 0);
  for (uint32_t i = 0; i < BLOCK_BYTES; ++i) pc.memory[BLOCK_LINEAR + i] = uint8_t(0xA0 + i);
  pc.vector_set(BBS_SIGNATURE_INTERRUPT, {0x0000, BBS_SIGNATURE});
  pc.vector_set(0x7E, ANSWER);
  write_answer(pc, BLOCK.segment, BLOCK.offset, BBS_SIGNATURE);
  pc.vector_set(VIDEO_INTERRUPT, VIDEO_NOW);
  pc.vector_set(KEYBOARD_INTERRUPT, KEYBOARD_NOW);
  pc.vector_set(0x13, {0xF000, 0x1111});  // a neighbour that must stay
  pc.byte_write(far_add(BLOCK, BLOCK_SWAP_SWITCH), 1);
  far_pointer_write(pc, far_add(BLOCK, BLOCK_VIDEO_VECTOR), VIDEO_KEPT);
  far_pointer_write(pc, far_add(BLOCK, BLOCK_KEYBOARD_VECTOR), KEYBOARD_KEPT);
  pc.written = false;
  return pc;
}

std::string image_bytes(const MemoryMachine& pc) {
  return std::string(pc.memory.begin(), pc.memory.end());
}

MemoryMachine pc_from_bytes(const std::string& bytes) {
  MemoryMachine pc;
  pc.memory.assign(bytes.begin(), bytes.end());
  return pc;
}

std::string hex(FarPointer address) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", address.segment, address.offset);
  return text;
}

// Records the BBS calls with the registers passed, and the vector calls and the block's
// bytes in the order they are touched.
class RecordingPc : public MemoryMachine {
 public:
  explicit RecordingPc(const MemoryMachine& pc) : MemoryMachine(pc) {}
  FarPointer vector_get(int number) override {
    log.push_back("get " + two_digits(number));
    return MemoryMachine::vector_get(number);
  }
  void vector_set(int number, FarPointer vector) override {
    log.push_back("set " + two_digits(number) + " " + hex(vector));
    MemoryMachine::vector_set(number, vector);
  }
  void bbs_call(Registers& registers) override {
    log.push_back("call");
    passed.push_back(registers);
    MemoryMachine::bbs_call(registers);
  }
  uint8_t byte_read(FarPointer address) override {
    note_block("read", address);
    return MemoryMachine::byte_read(address);
  }
  void byte_write(FarPointer address, uint8_t value) override {
    note_block("write", address);
    MemoryMachine::byte_write(address, value);
  }
  std::vector<std::string> log;
  std::vector<Registers> passed;

 private:
  static std::string two_digits(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", number);
    return text;
  }
  void note_block(const char* what, FarPointer address) {
    uint32_t linear = linear_address(address);
    if (linear >= BLOCK_LINEAR && linear < BLOCK_LINEAR + BLOCK_BYTES) {
      log.push_back(std::string(what) + " +" + std::to_string(linear - BLOCK_LINEAR));
    }
  }
};

Registers fresh_locate_call() {
  Registers registers;
  registers.ax = BBS_LOCATE_BLOCK;
  return registers;
}

// The bytes the exchange may change: the two vectors and the two block slots.
bool exchanged_byte(uint32_t linear) {
  for (uint32_t start : {VIDEO_INTERRUPT * 4u, KEYBOARD_INTERRUPT * 4u,
                         BLOCK_LINEAR + BLOCK_VIDEO_VECTOR, BLOCK_LINEAR + BLOCK_KEYBOARD_VECTOR}) {
    if (linear >= start && linear < start + 4) return true;
  }
  return false;
}

void expect_exchanged(MemoryMachine& after, const MemoryMachine& before) {
  EXPECT_EQ(after.vector_get(VIDEO_INTERRUPT), VIDEO_KEPT);
  EXPECT_EQ(after.vector_get(KEYBOARD_INTERRUPT), KEYBOARD_KEPT);
  EXPECT_EQ(far_pointer_read(after, far_add(BLOCK, BLOCK_VIDEO_VECTOR)), VIDEO_NOW);
  EXPECT_EQ(far_pointer_read(after, far_add(BLOCK, BLOCK_KEYBOARD_VECTOR)), KEYBOARD_NOW);
  ASSERT_EQ(after.memory.size(), before.memory.size());
  for (uint32_t i = 0; i < after.memory.size(); ++i) {
    if (!exchanged_byte(i)) {
      EXPECT_EQ(after.memory[i], before.memory[i]) << "byte " << i;
    }
  }
}

struct SwapCase {
  const char* what;
  void (*arrange)(MemoryMachine&);
  bool calls_bbs;
  bool exchanges;
};

void as_loaded(MemoryMachine&) {}
void switch_80h(MemoryMachine& pc) { pc.byte_write(far_add(BLOCK, BLOCK_SWAP_SWITCH), 0x80); }
void switch_off(MemoryMachine& pc) { pc.byte_write(far_add(BLOCK, BLOCK_SWAP_SWITCH), 0); }
void answer_cx_0(MemoryMachine& pc) { write_answer(pc, BLOCK.segment, BLOCK.offset, 0); }
void answer_cx_736d(MemoryMachine& pc) { write_answer(pc, BLOCK.segment, BLOCK.offset, 0x736D); }
void no_service(MemoryMachine& pc) { pc.vector_set(0x7E, {}); }
void signature(MemoryMachine& pc, FarPointer vector) {
  pc.vector_set(BBS_SIGNATURE_INTERRUPT, vector);
}
void int79_0000_736d(MemoryMachine& pc) { signature(pc, {0x0000, 0x736D}); }
void int79_0001_736c(MemoryMachine& pc) { signature(pc, {0x0001, 0x736C}); }
void int79_736c_0000(MemoryMachine& pc) { signature(pc, {0x736C, 0x0000}); }
void int79_0000_0000(MemoryMachine& pc) { signature(pc, {}); }
void no_memory(MemoryMachine& pc) { pc.memory.clear(); }

const SwapCase SWAP_CASES[] = {
    {"BBS loaded, switch on", as_loaded, true, true},
    {"switch byte 80h", switch_80h, true, true},
    {"switch byte 0", switch_off, true, false},
    {"answer CX 0", answer_cx_0, true, false},
    {"answer CX 736Dh", answer_cx_736d, true, false},
    {"no service handler", no_service, true, false},
    {"INT 79h 0000:736D", int79_0000_736d, false, false},
    {"INT 79h 0001:736C", int79_0001_736c, false, false},
    {"INT 79h 736C:0000", int79_736c_0000, false, false},
    {"INT 79h 0000:0000", int79_0000_0000, false, false},
    {"no memory at all", no_memory, false, false},
};

TEST(SwapTest, ExchangesOnlyWithTheSignatureTheAcknowledgementAndTheSwitch) {
  for (const SwapCase& each : SWAP_CASES) {
    SCOPED_TRACE(each.what);
    MemoryMachine before = sample_pc();
    each.arrange(before);
    RecordingPc pc(before);
    SwapState state;
    EXPECT_EQ(swap_run(pc, state), 0);
    EXPECT_EQ(state.bbs_present, each.calls_bbs);
    EXPECT_EQ(pc.passed.size(), each.calls_bbs ? 1u : 0u);
    if (!pc.passed.empty()) {
      EXPECT_EQ(pc.passed[0], fresh_locate_call());
    }
    if (each.exchanges) {
      expect_exchanged(pc, before);
    } else {
      EXPECT_EQ(pc.memory, before.memory);
    }
  }
}

std::vector<std::string> block_bytes(const char* what, int from) {
  std::vector<std::string> entries;
  for (int i = from; i < from + 4; ++i) {
    entries.push_back(std::string(what) + " +" + std::to_string(i));
  }
  return entries;
}

TEST(SwapTest, VideoIsExchangedBeforeKeyboardAndNothingElseOfTheBlockIsTouched) {
  RecordingPc pc(sample_pc());
  SwapState state;
  swap_run(pc, state);
  std::vector<std::string> expected = {"get 79", "call", "read +10", "get 10"};
  auto append = [&](const std::vector<std::string>& more) {
    expected.insert(expected.end(), more.begin(), more.end());
  };
  append(block_bytes("read", 83));
  expected.push_back("set 10 " + hex(VIDEO_KEPT));
  append(block_bytes("write", 83));
  expected.push_back("get 16");
  append(block_bytes("read", 107));
  expected.push_back("set 16 " + hex(KEYBOARD_KEPT));
  append(block_bytes("write", 107));
  EXPECT_EQ(pc.log, expected);
  ASSERT_TRUE(state.bbs_block.has_value());
  EXPECT_EQ(*state.bbs_block, BLOCK);
}

TEST(SwapTest, SecondRunRestoresVectorsAndBlockByteForByte) {
  MemoryMachine before = sample_pc();
  RecordingPc pc(before);
  swap_run(pc);
  swap_run(pc);
  EXPECT_EQ(pc.memory, before.memory);
  // Each run starts from a fresh register record, not from the last answer.
  EXPECT_EQ(pc.passed, std::vector<Registers>(2, fresh_locate_call()));
  swap_run(pc);
  expect_exchanged(pc, before);
}

// --- the program itself, in a scratch directory as its current directory ---

class SwapProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_dir = fs::current_path();
    // velmoro asks for "velswap.exe" in its current directory; the host program has no extension.
    fs::copy_file(VELSWAP_PATH, dir.at("velswap"));
    fs::current_path(dir.path());
  }
  void TearDown() override { fs::current_path(saved_dir); }
  // Runs the program with its output caught; expects exit code 0 and no output.
  void run_swap(const std::vector<std::string>& args) {
    ASSERT_TRUE(stdout_reopen("out.txt", "wt"));
    ASSERT_TRUE(stderr_reopen("err.txt", "wt"));
    int status = program_run("velswap.exe", args);
    stdout_restore();
    stderr_restore();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(dir.at("out.txt")), "");
    EXPECT_EQ(read_file(dir.at("err.txt")), "");
    fs::remove(dir.at("out.txt"));
    fs::remove(dir.at("err.txt"));
  }
  TempDir dir;
  fs::path saved_dir;
};

TEST_F(SwapProgramTest, ExchangesOnTheImageAndTheSecondRunRestoresIt) {
  MemoryMachine before = sample_pc();
  write_file(dir.at(SWAP_IMAGE_FILE), image_bytes(before));
  run_swap({});
  MemoryMachine after = pc_from_bytes(read_file(dir.at(SWAP_IMAGE_FILE)));
  expect_exchanged(after, before);
  run_swap({"/Q", "C:\\UPLOADS", "extra"});  // arguments change nothing
  EXPECT_EQ(read_file(dir.at(SWAP_IMAGE_FILE)), image_bytes(before));
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"velswap", SWAP_IMAGE_FILE}));
}

TEST_F(SwapProgramTest, ImageIsFoundWhateverTheCaseOfItsName) {
  MemoryMachine before = sample_pc();
  write_file(dir.at("VELSWAP.IMG"), image_bytes(before));
  run_swap({});
  MemoryMachine after = pc_from_bytes(read_file(dir.at("VELSWAP.IMG")));
  expect_exchanged(after, before);
}

TEST_F(SwapProgramTest, WithoutTheImageOrTheSignatureNothingChanges) {
  run_swap({});
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"velswap"});

  MemoryMachine pc = sample_pc();
  signature(pc, {0x0001, 0x736C});
  write_file(dir.at(SWAP_IMAGE_FILE), image_bytes(pc));
  run_swap({});
  EXPECT_EQ(read_file(dir.at(SWAP_IMAGE_FILE)), image_bytes(pc));

  // A directory under the image's name is no image.
  fs::remove(dir.at(SWAP_IMAGE_FILE));
  fs::create_directory(dir.at(SWAP_IMAGE_FILE));
  run_swap({});
  EXPECT_TRUE(fs::is_empty(dir.at(SWAP_IMAGE_FILE)));
}

// --- the memory image behind the machine ---

TEST(MemoryImageTest, ShortImageReadsZeroBeyondItsEndAndLongImageKeepsItsTail) {
  TempDir dir;
  write_file(dir.at("short.img"), std::string(8, '\x11'));
  MemoryMachine pc;
  ASSERT_TRUE(machine_image_load(dir.at("short.img"), pc));
  EXPECT_EQ(pc.vector_get(1), (FarPointer{0x1111, 0x1111}));
  EXPECT_EQ(pc.vector_get(2), FarPointer{});
  pc.vector_set(2, {0x2222, 0x2222});
  EXPECT_FALSE(pc.written);
  pc.byte_write({0, 7}, 0x77);
  EXPECT_TRUE(pc.written);
  ASSERT_TRUE(machine_image_save(dir.at("short.img"), pc));
  EXPECT_EQ(read_file(dir.at("short.img")), std::string(7, '\x11') + "\x77");

  std::string tail = "beyond FFFF:FFFF";
  write_file(dir.at("long.img"), std::string(REAL_MODE_BYTES, '\0') + tail);
  ASSERT_TRUE(machine_image_load(dir.at("long.img"), pc));
  EXPECT_EQ(pc.memory.size(), REAL_MODE_BYTES);
  pc.byte_write({0xFFFF, 0xFFFF}, 0x55);
  ASSERT_TRUE(machine_image_save(dir.at("long.img"), pc));
  std::string saved = read_file(dir.at("long.img"));
  EXPECT_EQ(saved.substr(REAL_MODE_BYTES - 1), "\x55" + tail);

  EXPECT_FALSE(machine_image_load(dir.at("missing.img"), pc));
  EXPECT_EQ(pc.memory.size(), REAL_MODE_BYTES);  // left as it was
}

TEST(MemoryImageTest, FarAddressesWrapWithinTheirSegment) {
  EXPECT_EQ(far_add({0x0050, 0xFFFE}, 4), (FarPointer{0x0050, 0x0002}));
  EXPECT_EQ(linear_address({0x0050, 0x0100}), 0x600u);
  EXPECT_EQ(linear_address({0xFFFF, 0xFFFF}), REAL_MODE_BYTES - 1);
}

}  // namespace
