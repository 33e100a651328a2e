/*
 * Writes the generated script through a buffered writer. For a regular target it fills a temporary
 * file beside the target and renames it into place on Commit; a special file is written to
 * directly. Add, AddBytes and AddGo gather bytes in pending_, and Flush hands each full buffer to
 * one background write at a time. StartSync may begin the final data sync early, Commit must come
 * last, and a destructor reached without a successful Commit removes the temporary file. Free
 * functions write the header and the drop and creation sections, and turn errno values and
 * encoding names into user messages.
 */
#include "driver/script_file.h"

#include <system_error>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/error.h"
#include "text/string_helpers.h"

namespace ambrix {

namespace {

constexpr std::string_view kHeaderStart = "/******************************************************";
constexpr std::string_view kHeaderEnd = "*******************************************************/";

}  // namespace

namespace {

// Why a write failed, in words a user acts on; the system's own text follows.
struct WriteErrorText {
  int error;
  const char* text;
};
// Looked up by WriteErrorReason; an errno not listed here gets only the system's own text.
constexpr WriteErrorText kWriteErrorTexts[] = {
    {ENOSPC, "на диске нет места"},
    {EDQUOT, "исчерпана дисковая квота"},
    {EFBIG, "файл превысил предельный размер (ограничение ОС на размер файла, ulimit -f)"},
    {EACCES, "нет прав на запись"},
    {EROFS, "файловая система только для чтения"},
    {EISDIR, "это папка, а не файл"},
    {ENOENT, "нет такой папки"},
};

// Example: ENOSPC gives the listed phrase followed by strerror's text in parentheses, while EIO,
// not in the table, gives strerror's text alone.
std::string WriteErrorReason(int error) {
  const std::string system = std::strerror(error);
  for (const WriteErrorText& known : kWriteErrorTexts)
    if (known.error == error) return std::string(known.text) + " (" + system + ")";
  return system;
}

// Device and inode together identify a file, whatever path or link reached it.
bool SameNode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

void RefuseOutputOver(const std::string& output, const std::vector<std::string>& kept) {
  struct stat out {};
  // stat follows symbolic links, so an output that is a link to a kept file is caught too.
  if (::stat(output.c_str(), &out) != 0) return;  // a new file is none of them
  for (const std::string& file : kept) {
    // The empty suffix checks the kept file itself; the others check the SQLite side files that
    // can sit beside a database.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      struct stat other {};
      if (::stat((file + suffix).c_str(), &other) == 0 && SameNode(out, other))
        throw Error("Скрипт не записан: файл \"" + output + "\" — это \"" + file + suffix +
                    "\", который конвертор читает; укажите другой файл");
    }
  }
}

TScriptFile::TScriptFile(const std::string& fileName, TextEncoding encoding, const std::vector<std::string>& kept)
    : fileName_(fileName), target_(fileName), encoding_(encoding) {
  if (fileName.empty()) throw Error("Не указан файл скрипта");
  // Checked before anything is created, so a refused output leaves no temporary file behind.
  RefuseOutputOver(fileName, kept);
  struct stat existing {};
  bool exists = false;
  // stat follows links, so `existing` describes the file a link names; ENOENT means a new file,
  // and any other failure is reported.
  if (::stat(fileName.c_str(), &existing) == 0) {
    exists = true;
    if (S_ISDIR(existing.st_mode)) Fail(EISDIR);
    // In this branch tempName_ stays empty, so Commit, StartSync and StartWriteback skip the sync
    // and the rename for this file.
    if (!S_ISREG(existing.st_mode)) {
      // A FIFO waits here for its reader; a device takes the bytes as they come.
      handle_ = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (handle_ < 0) Fail(errno);
      return;
    }
    // A symbolic link stays; the file it names is replaced.
    std::error_code error;
    // If the path cannot be resolved, target_ keeps the name as given.
    const std::filesystem::path real = std::filesystem::canonical(fileName, error);
    if (!error) target_ = real.string();
  } else if (errno != ENOENT) {
    Fail(errno);
  }
  const std::filesystem::path target(target_);
  std::random_device random;
  // Example: target /d/out.sql gives a name like /d/.out.sql.<number>.tmp in the same directory,
  // so the later rename stays on one file system.
  for (int attempt = 0; handle_ < 0; ++attempt) {
    tempName_ = (target.parent_path() / ("." + target.filename().string() + "." + std::to_string(random()) + ".tmp"))
                    .string();
    // Created as a new file would be (the umask applies), then given the
    // old file's permissions.
    handle_ = ::open(tempName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL makes a name collision fail with EEXIST, which only retries with a new random number;
    // after more than a hundred collisions, or on any other error, the constructor throws.
    if (handle_ < 0 && (errno != EEXIST || attempt > 100)) {
      const int error = errno;
      tempName_.clear();
      Fail(error);
    }
  }
  // The mask keeps the permission, setuid, setgid and sticky bits; a failing fchmod is ignored and
  // leaves the umask-based mode.
  if (exists) (void)::fchmod(handle_, existing.st_mode & 07777);
}

TScriptFile::~TScriptFile() {
  // Both background tasks use handle_, so they must finish before it is closed.
  if (writing_.valid()) writing_.wait();
  if (sync_.valid()) sync_.wait();
  if (handle_ >= 0) ::close(handle_);
  // Still set only when Commit did not get as far as the rename, so a failed or abandoned
  // generation leaves no partial file.
  if (!tempName_.empty()) ::unlink(tempName_.c_str());
}

// Returns errno instead of throwing, so it can run inside std::async and have its error raised
// later by AwaitWrite.
int TScriptFile::WriteAll(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    // write may take fewer bytes than given; the loop sends the rest and retries after EINTR.
    const ssize_t n = ::write(handle_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    written_ += n;
  }
  StartWriteback();
  return 0;
}

void TScriptFile::WriteOut(std::string_view bytes) {
  if (const int error = WriteAll(bytes); error != 0) Fail(error);
}

void TScriptFile::AwaitWrite() {
  if (!writing_.valid()) return;
  if (const int error = writing_.get(); error != 0) Fail(error);
}

void TScriptFile::Flush() {
  // Waiting first keeps at most one write in flight, so bytes reach the file in order and
  // inFlight_ is never changed while it is being written.
  AwaitWrite();
  if (pending_.empty()) return;
  // The swap gives pending_ the old in-flight buffer, whose capacity is kept through clear.
  std::swap(pending_, inFlight_);
  pending_.clear();
  try {
    writing_ = std::async(std::launch::async, [this] { return WriteAll(inFlight_); });
  } catch (const std::system_error&) {
    WriteOut(inFlight_);  // no thread to be had: written here
  }
}

void TScriptFile::StartWriteback() {
#ifdef __linux__
  // Acts only on the temporary file and only once a megabyte has been written since the last call;
  // SYNC_FILE_RANGE_WRITE starts writeback without waiting for it.
  if (tempName_.empty() || written_ - writtenBack_ < static_cast<off_t>(kFlushSize)) return;
  ::sync_file_range(handle_, writtenBack_, written_ - writtenBack_, SYNC_FILE_RANGE_WRITE);
  writtenBack_ = written_;
#endif
}

void TScriptFile::StartSync() {
  // Everything gathered must reach the file before fdatasync starts, or the sync would miss it.
  Flush();
  AwaitWrite();
  if (tempName_.empty()) return;  // a special file has no data of its own to sync
  const int handle = handle_;
  // The handle is captured by value; the destructor waits on sync_ before it closes the handle.
  sync_ = std::async(std::launch::async, [handle] { return ::fdatasync(handle) == 0 ? 0 : errno; });
}

void TScriptFile::Commit() {
  // A full disk may show only when the data reaches it.
  int error = sync_.valid() ? sync_.get() : 0;
  if (error != 0) Fail(error);
  Flush();
  AwaitWrite();
  // Needed even after StartSync, since the caller may have added more after that sync began.
  if (!tempName_.empty() && ::fdatasync(handle_) != 0) Fail(errno);
  // A failed close counts as a failed write; handle_ is cleared before Fail, so the destructor
  // never closes it twice.
  error = ::close(handle_) == 0 ? 0 : errno;
  handle_ = -1;
  if (error != 0) Fail(error);
  if (tempName_.empty()) return;
  // On failure tempName_ stays set, and the destructor then removes the temporary file.
  if (::rename(tempName_.c_str(), target_.c_str()) != 0) Fail(errno);
  tempName_.clear();
}

void WriteWholeFile(const std::string& fileName, std::string_view bytes, const std::vector<std::string>& kept) {
  TScriptFile file(fileName, TextEncoding::Utf8, kept);
  // AddBytes adds no line end and no re-encoding, so the file holds exactly `bytes`.
  file.AddBytes(bytes);
  file.Commit();
}

void TScriptFile::Fail(int error) {
  throw Error("Не удалось записать файл скрипта \"" + fileName_ + "\": " + WriteErrorReason(error));
}

std::string GenerationResult(int skippedObjects) {
  // Only zero skipped objects gives the success text; otherwise the count goes into the message.
  if (skippedObjects == 0) return "Скрипт успешно сгенерирован";
  return "Скрипт сгенерирован без обьектов с ошибками (" + std::to_string(skippedObjects) +
         "): их нет ни в удалении, ни в создании";
}

TextEncoding OutputEncoding(const std::string& name) {
  const TextEncoding encoding = EncodingFromName(name);
  // Auto falls back to UTF-8; Windows-1251 is the only other encoding accepted, and any other one
  // throws.
  if (encoding == TextEncoding::Auto || encoding == TextEncoding::Utf8) return TextEncoding::Utf8;
  if (encoding == TextEncoding::Windows1251) return encoding;
  throw Error("Запись в кодировке " + std::string(EncodingName(encoding)) + " не поддерживается");
}

namespace {

// The local date and time of the header: a short date, a blank, the time
// with seconds.
std::string GenerationTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // The formatted result is 19 characters, well within the buffer.
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
  return text;
}


}  // namespace

void WriteScriptHeader(TScriptFile& file, const std::string& projectName, const std::string& typeList) {
  // The asterisk lines open and close a block comment around the header, which is followed by two
  // blank lines and the drop section's heading.
  file.Add(kHeaderStart);
  file.Add("> Velkor Ambrix Data Convertor");
  // The project's name is anybody's text: it must stay inside the comment.
  file.Add("> Проект: \"" + CommentSafeText(projectName) + "\"");
  file.Add("> Участвующие типы обьектов: " + typeList);
  file.Add("> Дата генерации: " + GenerationTime());
  file.Add(kHeaderEnd);
  file.Add("");
  file.Add("");
  file.Add(kHeaderStart);
  file.Add("> Удаление существующих обьектов базы данных");
  file.Add(kHeaderEnd);
  file.Add("");
}

void WriteDropScript(TScriptFile& file, std::string_view dropScript) {
  // Counts the line ends here; the other overload lets a caller pass a count it already has.
  WriteDropScript(file, dropScript, CountLineEnds(dropScript));
}

void WriteDropScript(TScriptFile& file, std::string_view dropScript, std::size_t lineEnds) {
  file.Add(dropScript, lineEnds);
  file.AddGo();
}

void WriteCreationHeading(TScriptFile& file) {
  file.Add("");
  file.Add("");
  file.Add(kHeaderStart);
  file.Add("> Создание обьектов базы данных");
  file.Add(kHeaderEnd);
  file.Add("");
}

int WriteCreationScript(TScriptFile& file, std::string_view objectName, std::string_view destScript) {
  return WriteCreationScript(file, objectName, destScript, CountLineEnds(destScript));
}

int WriteCreationScript(TScriptFile& file, std::string_view objectName, std::string_view destScript,
                        std::size_t lineEnds) {
  // Each object's print line is made in the same room.
  thread_local std::string print;
  // assign reuses the thread_local buffer's capacity from one object to the next.
  print.assign("/* -------------- */ print ");
  AppendTargetStringLiteral(print, objectName);
  file.Add(print, 0);  // its control characters are written as \xHH: no line end
  file.AddGo();
  const int line = file.Line();
  file.Add(destScript, lineEnds);
  file.AddGo();
  return line;
}

}  // namespace ambrix
