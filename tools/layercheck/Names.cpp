// The names of the system: its headers, what of the C and C++ runtimes only
// computes, Qt's way past the platform, and the symbols as the linker and
// the demangler write them.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "tools/layercheck/Table.h"

namespace LayerCheck {

namespace fs = std::filesystem;

namespace {

bool IsNameChar(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_';
}

} // namespace

std::string SystemHeaderName(const std::string& Name) {
  std::string Path = fs::path(Name).lexically_normal().generic_string();
  // An absolute path or one that climbs: what follows the last folder of
  // headers ("/usr/include/fcntl.h", "../include/spawn.h").
  if (Path.starts_with("/") || Path.starts_with("..")) {
    const std::size_t Include = Path.rfind("include/");
    if (Include != std::string::npos)
      Path.erase(0, Include + 8);
    while (Path.starts_with("../"))
      Path.erase(0, 3);
    if (Path.starts_with("/"))
      Path = fs::path(Path).filename().string();
  }
  // A machine's folder of headers ("x86_64-linux-gnu/sys/stat.h"), and the
  // C++ library's older forms ("experimental/filesystem").
  const std::size_t Slash = Path.find('/');
  if (Slash != std::string::npos && (Path.compare(0, Slash, "experimental") == 0 ||
                                     Path.substr(0, Slash).find("-linux") != std::string::npos))
    Path.erase(0, Slash + 1);
  return Path;
}

bool IsQtHeader(const std::string& Name) {
  const std::size_t Slash = Name.find('/');
  if (Slash != std::string::npos)
    return Name.size() > 2 && Name.compare(0, 2, "Qt") == 0 && Slash > 2;
  // Qt's class headers: "QWidget", "QtGlobal".
  if (Name.size() > 1 && Name[0] == 'Q' && std::all_of(Name.begin(), Name.end(), IsNameChar))
    return true;
  // Its lower-case headers: "qglobal.h".
  return Name.size() > 3 && Name[0] == 'q' && Name.ends_with(".h") &&
         std::all_of(Name.begin(), Name.end() - 2, IsNameChar);
}

bool IsPosixHeader(const std::string& Name) {
  // POSIX's headers that the C and C++ standard libraries do not have.
  static const std::set<std::string> Headers = {
      "aio.h", "cpio.h", "dirent.h", "dlfcn.h", "fcntl.h", "fmtmsg.h", "fnmatch.h", "ftw.h",
      "glob.h", "grp.h", "iconv.h", "langinfo.h", "libgen.h", "monetary.h", "mqueue.h", "ndbm.h",
      "netdb.h", "nl_types.h", "poll.h", "pthread.h", "pwd.h", "regex.h", "sched.h", "search.h",
      "semaphore.h", "spawn.h", "strings.h", "stropts.h", "syslog.h", "tar.h", "termios.h",
      "trace.h", "ulimit.h", "unistd.h", "utime.h", "utmpx.h", "wordexp.h",
      // Standard C's signal.h is mostly POSIX's (sigaction, kill); csignal is
      // the same header.
      "signal.h", "csignal",
      // The C library's own.
      "malloc.h", "execinfo.h", "mntent.h", "pty.h", "shadow.h", "utmp.h", "ucontext.h", "link.h",
      "getopt.h",
      // The C++ library's file work, which goes past the platform as POSIX's does.
      "filesystem", "fstream"};
  // Folders of the system's headers: POSIX's and Linux's.
  static const char* const Folders[] = {"sys/", "arpa/", "net/", "netinet/", "linux/", "asm/"};
  for (const char* Folder : Folders)
    if (Name.rfind(Folder, 0) == 0)
      return true;
  return Headers.count(Name) != 0;
}

namespace {

// A C library's name as the interface writes it: its fortified form
// (__memcpy_chk, __open_2) and its form of a standard's version
// (__isoc99_sscanf, __isoc23_strtol) are the function's own.
std::string PlainName(const std::string& Name) {
  for (const char* Prefix : {"__isoc99_", "__isoc23_"})
    if (Name.rfind(Prefix, 0) == 0)
      return Name.substr(std::strlen(Prefix));
  if (Name.size() > 6 && Name.rfind("__", 0) == 0 && Name.ends_with("_chk"))
    return Name.substr(2, Name.size() - 6);
  if (Name.size() > 4 && Name.rfind("__", 0) == 0 && Name.ends_with("_2"))
    return Name.substr(2, Name.size() - 4);
  return Name;
}

bool IsComputingCName(const std::string& Name) {
  static const std::set<std::string> Names = {
      // Memory and strings, and numbers read from them or written to them.
      "memcpy", "memmove", "memset", "memcmp", "memchr", "memrchr", "rawmemchr", "memmem",
      "mempcpy", "explicit_bzero", "bzero", "bcmp", "strlen", "strnlen", "strcmp", "strncmp",
      "strcasecmp", "strncasecmp", "strcpy", "strncpy", "stpcpy", "stpncpy", "strcat", "strncat",
      "strchr", "strrchr", "strchrnul", "strstr", "strcasestr", "strspn", "strcspn", "strpbrk",
      "strtok_r", "strdup", "strndup", "strcoll", "strxfrm", "strerror", "strerror_r",
      "__xpg_strerror_r", "strtol", "strtoul", "strtoll", "strtoull", "strtod", "strtof", "strtold",
      "atoi", "atol", "atoll", "atof", "wcslen", "wcsnlen", "wcscmp", "wcsncmp", "wcscpy",
      "wcsncpy", "wcschr", "wcsrchr", "wcsstr", "wmemcpy", "wmemmove", "wmemset", "wmemcmp",
      "wmemchr", "mbrtowc", "wcrtomb", "mbrlen", "mbsrtowcs", "wcsrtombs", "mbstowcs", "wcstombs",
      "btowc", "wctob", "mblen", "mbtowc", "wctomb", "qsort", "bsearch", "abs", "labs", "llabs",
      "div", "ldiv", "lldiv",
      // Character classes.
      "isalnum", "isalpha", "isblank", "iscntrl", "isdigit", "isgraph", "islower", "isprint",
      "ispunct", "isspace", "isupper", "isxdigit", "tolower", "toupper", "iswalnum", "iswalpha",
      "iswblank", "iswcntrl", "iswdigit", "iswgraph", "iswlower", "iswprint", "iswpunct",
      "iswspace", "iswupper", "iswxdigit", "towlower", "towupper", "__ctype_b_loc",
      "__ctype_tolower_loc", "__ctype_toupper_loc", "__ctype_get_mb_cur_max",
      // Math that the C library holds itself (the math library's is all math).
      "frexp", "frexpf", "frexpl", "ldexp", "ldexpf", "ldexpl", "modf", "modff", "modfl", "scalbn",
      "scalbnf", "scalbnl", "copysign", "copysignf", "copysignl", "isinf", "isnan", "finite",
      "__isinf", "__isnan", "__finite", "__isinff", "__isnanf", "__finitef",
      // Allocation.
      "malloc", "calloc", "realloc", "reallocarray", "free", "aligned_alloc", "posix_memalign",
      "memalign", "malloc_usable_size",
      // Formatting, and the C library's streams once open: the standard ones
      // the process was given, and what a module given fopen opened.
      "snprintf", "sprintf", "vsnprintf", "vsprintf", "asprintf", "vasprintf", "sscanf", "vsscanf",
      "printf", "vprintf", "fprintf", "vfprintf", "puts", "putchar", "fputs", "fputc", "putc",
      "fwrite", "fflush", "fread", "fgetc", "getc", "getchar", "fgets", "ungetc", "fseek", "fseeko",
      "fseeko64", "ftell", "ftello", "ftello64", "rewind", "feof", "ferror", "clearerr", "stdin",
      "stdout", "stderr", "perror", "setvbuf", "setbuf",
      // The language's support: the error number, static objects' ends, the
      // thread-local storage, the stack's guard, assertions, and ending the
      // process.
      "__errno_location", "__cxa_atexit", "__cxa_finalize", "__cxa_thread_atexit_impl",
      "__libc_single_threaded", "__tls_get_addr", "__stack_chk_fail", "__assert_fail",
      "__assert_perror_fail", "abort", "exit", "_Exit", "quick_exit", "atexit", "at_quick_exit",
      // The locks and keys that the C++ library's threads, mutexes and
      // once-flags use.
      "pthread_mutex_lock", "pthread_mutex_trylock", "pthread_mutex_timedlock",
      "pthread_mutex_clocklock", "pthread_mutex_unlock", "pthread_mutex_init",
      "pthread_mutex_destroy", "pthread_mutexattr_init", "pthread_mutexattr_settype",
      "pthread_mutexattr_destroy", "pthread_cond_wait", "pthread_cond_timedwait",
      "pthread_cond_clockwait", "pthread_cond_signal", "pthread_cond_broadcast",
      "pthread_cond_init", "pthread_cond_destroy", "pthread_rwlock_rdlock", "pthread_rwlock_wrlock",
      "pthread_rwlock_unlock", "pthread_rwlock_init", "pthread_rwlock_destroy", "pthread_once",
      "pthread_key_create", "pthread_key_delete", "pthread_getspecific", "pthread_setspecific",
      "pthread_self", "pthread_equal", "sched_yield",
      // Time, and waiting for it.
      "time", "clock", "clock_gettime", "gettimeofday", "nanosleep", "difftime", "gmtime",
      "gmtime_r", "localtime", "localtime_r", "mktime", "timegm", "strftime",
      // Numbers that only look random.
      "rand", "srand", "rand_r", "random", "srandom"};
  return Names.count(Name) != 0;
}

// The C++ library's classes, functions and objects that only compute, by
// their first name below std (past its inline namespaces: __cxx11, _V2).
bool IsComputingStd(const std::string& Name) {
  static const std::set<std::string> Names = {
      // Strings, their characters and numbers.
      "basic_string", "string", "wstring", "char_traits", "to_string", "stoi", "stol", "stoll",
      "stoul", "stoull", "stof", "stod", "to_chars", "from_chars", "__to_chars_i", "allocator",
      // Streams in memory and the standard streams the process was given,
      // and their locales.
      "ios_base", "basic_ios", "basic_ostream", "basic_istream", "basic_iostream", "ios", "ostream",
      "istream", "iostream", "basic_streambuf", "basic_stringbuf", "basic_ostringstream",
      "basic_istringstream", "basic_stringstream", "__ostream_insert", "operator<<", "operator>>",
      "getline", "ws", "endl", "flush", "cout", "cerr", "clog", "cin", "wcout", "wcerr", "locale",
      "ctype", "numpunct", "num_put", "num_get", "codecvt", "collate", "__num_base", "use_facet",
      "has_facet", "moneypunct", "money_get", "money_put", "time_get", "time_put", "messages",
      "__timepunct", "__moneypunct_cache", "__numpunct_cache", "__use_cache", "__basic_file_base",
      // The containers' and hashes' shared parts.
      "__detail", "_Rb_tree_increment", "_Rb_tree_decrement", "_Rb_tree_insert_and_rebalance",
      "_Rb_tree_rebalance_for_erase", "_Hash_bytes", "_Fnv_hash_bytes", "hash",
      "_Sp_make_shared_tag", "__once_callable", "__once_call", "__once_functor", "align",
      // Regular expressions, memory resources, the type-erased values.
      "basic_regex", "regex_traits", "regex_error", "sub_match", "match_results", "pmr", "any",
      "__any_caster",
      // Exceptions and their support.
      "exception", "bad_exception", "bad_alloc", "bad_array_new_length", "bad_cast", "bad_typeid",
      "bad_function_call", "bad_variant_access", "bad_optional_access", "bad_any_cast",
      "logic_error", "domain_error", "invalid_argument", "length_error", "out_of_range",
      "runtime_error", "range_error", "overflow_error", "underflow_error", "system_error",
      "error_category", "error_code", "generic_category", "system_category", "format_error",
      "nested_exception", "__exception_ptr", "current_exception", "rethrow_exception",
      "uncaught_exception", "uncaught_exceptions", "terminate", "set_terminate", "get_terminate",
      "set_new_handler", "get_new_handler", "nothrow", "type_info", "__glibcxx_assert_fail",
      // Threads, their locks and time.
      "thread", "this_thread", "mutex", "recursive_mutex", "timed_mutex", "shared_mutex",
      "condition_variable", "condition_variable_any", "__condvar", "chrono", "jthread",
      "stop_token", "stop_source", "counting_semaphore", "binary_semaphore", "latch", "barrier"};
  // Its operators: of strings and of streams in memory ("operator<<").
  return Names.count(Name) != 0 || Name.rfind("__throw_", 0) == 0 || Name.rfind("operator", 0) == 0;
}

} // namespace

bool IsComputing(const std::string& Symbol) {
  if (Symbol.rfind("_Z", 0) != 0) {
    // The C++ runtime's support of exceptions, casts and static guards.
    static const std::set<std::string> Support = {"__cxa_allocate_exception",
                                                  "__cxa_free_exception",
                                                  "__cxa_throw",
                                                  "__cxa_rethrow",
                                                  "__cxa_begin_catch",
                                                  "__cxa_end_catch",
                                                  "__cxa_get_exception_ptr",
                                                  "__cxa_current_exception_type",
                                                  "__cxa_bad_cast",
                                                  "__cxa_bad_typeid",
                                                  "__cxa_pure_virtual",
                                                  "__cxa_deleted_virtual",
                                                  "__cxa_guard_acquire",
                                                  "__cxa_guard_release",
                                                  "__cxa_guard_abort",
                                                  "__cxa_demangle",
                                                  "__cxa_call_unexpected",
                                                  "__cxa_throw_bad_array_new_length",
                                                  "__gxx_personality_v0",
                                                  "__dynamic_cast",
                                                  "__once_proxy"};
    return Support.count(Symbol) != 0 || IsComputingCName(Symbol) ||
           IsComputingCName(PlainName(Symbol));
  }
  const std::string Text = Demangled(Symbol);
  // The type information of the language's own types ("typeinfo for int"),
  // which the C++ runtime holds.
  for (const char* Prefix : {"typeinfo for ", "typeinfo name for "})
    if (Text.rfind(Prefix, 0) == 0 && Text.find("::") == std::string::npos)
      return true;
  const std::vector<std::string> Scopes = SymbolScopes(Text);
  if (Scopes.empty())
    return false;
  // Allocation, and the type information of the language's runtime.
  if (Scopes[0].rfind("operator new", 0) == 0 || Scopes[0].rfind("operator delete", 0) == 0 ||
      Scopes[0] == "__cxxabiv1")
    return true;
  // The C++ library's helpers of its own ("__gnu_cxx::__verbose_terminate_handler"),
  // not its classes of C streams (stdio_filebuf).
  if (Scopes[0] == "__gnu_cxx")
    return Scopes.size() > 1 && Scopes[1].rfind("__", 0) == 0;
  if (Scopes[0] != "std")
    return false;
  std::size_t Name = 1;
  while (Name < Scopes.size() &&
         (Scopes[Name] == "__cxx11" || Scopes[Name] == "_V2" || Scopes[Name] == "__1"))
    ++Name;
  if (Name >= Scopes.size() || !IsComputingStd(Scopes[Name]))
    return false;
  // A locale by its name ("" the environment's, read from the C library's
  // files) and the process's global locale reach the system.
  if (Scopes[Name] == "locale" && Name + 1 < Scopes.size())
    return Scopes[Name + 1] != "global" &&
           !(Scopes[Name + 1] == "locale" && (Text.find("char const*") != std::string::npos ||
                                              Text.find("basic_string") != std::string::npos));
  return true;
}

bool IsCalledByLibraryHeaders(const std::string& Name) {
  return Name == "syscall";
}

bool IsSystemCall(const std::string& Name) {
  // What the column "POSIX" may give by name: a function of the C library
  // (which only the build's C library tells) or a library the programs
  // link ("libexpat"), not what every row may use; a class of the C++
  // library that reaches the system ("std::random_device").
  if (Name.rfind("std::", 0) == 0) {
    // The C++ library's file system and file streams are given by their
    // headers.
    static const std::set<std::string> Classes = {"std::random_device", "std::locale"};
    return Classes.count(Name) != 0;
  }
  return !Name.empty() && std::all_of(Name.begin(), Name.end(), IsNameChar) &&
         !(Name[0] >= '0' && Name[0] <= '9') && !IsComputing(Name) && !IsQtSystemClass(Name);
}

bool IsComputingQt(const std::string& Name) {
  // Qt's strings, containers, values, URLs, objects and their meta-objects,
  // geometry, and its assertions and messages.
  static const std::set<std::string> Names = {"QString",
                                              "QStringView",
                                              "QLatin1String",
                                              "QLatin1StringView",
                                              "QByteArray",
                                              "QByteArrayView",
                                              "QChar",
                                              "QArrayData",
                                              "QListData",
                                              "QList",
                                              "QVector",
                                              "QMap",
                                              "QMultiMap",
                                              "QHash",
                                              "QMultiHash",
                                              "QHashSeed",
                                              "QSet",
                                              "QPair",
                                              "QVariant",
                                              "QMetaType",
                                              "QMetaObject",
                                              "QObject",
                                              "QObjectData",
                                              "QUrl",
                                              "QUrlQuery",
                                              "QtPrivate",
                                              "Qt",
                                              "QDebug",
                                              "QMessageLogger",
                                              "QMessageLogContext",
                                              "QRegularExpression",
                                              "QRegularExpressionMatch",
                                              "QSize",
                                              "QSizeF",
                                              "QPoint",
                                              "QPointF",
                                              "QRect",
                                              "QRectF",
                                              "QEvent",
                                              "qt_assert",
                                              "qt_assert_x",
                                              "qt_check_pointer",
                                              "qt_version_tag",
                                              "qBadAlloc",
                                              "qHash",
                                              "qHashBits",
                                              "qt_QMetaEnum_flagDebugOperator",
                                              "qt_QMetaEnum_debugOperator"};
  return Names.count(Name) != 0;
}

bool IsQtSystemClass(const std::string& Name) {
  // Qt's classes and free functions ("QDesktopServices", "qgetenv") beyond
  // what computes.
  const bool Qt =
      Name.size() > 1 && (Name[0] == 'Q' || (Name[0] == 'q' && Name[1] >= 'A' && Name[1] <= 'Z'));
  return (Qt && std::all_of(Name.begin(), Name.end(), IsNameChar) && !IsComputingQt(Name)) ||
         QtKindOf(Name).has_value();
}

std::optional<TQtKind> QtKindOf(const std::string& Name) {
  // Qt's classes and functions that reach past the platform, by what they
  // reach: every class that opens a file or a process through QIODevice
  // (QFile and its kin, QProcess) and those of folders, images read from or
  // written to a file, libraries, the environment, settings and locks.
  static const std::map<std::string, TQtKind> Names = {
      {"QFile", TQtKind::FILES},
      {"QFileDevice", TQtKind::FILES},
      {"QSaveFile", TQtKind::FILES},
      {"QTemporaryFile", TQtKind::FILES},
      {"QDir", TQtKind::FILES},
      {"QDirIterator", TQtKind::FILES},
      {"QTemporaryDir", TQtKind::FILES},
      {"QFileSystemWatcher", TQtKind::FILES},
      // What looks at files and folders without opening them, finds them
      // along the system's paths or reads the file system's own state.
      {"QFileInfo", TQtKind::FILES},
      {"QStandardPaths", TQtKind::FILES},
      {"QStorageInfo", TQtKind::FILES},
      {"QFileSelector", TQtKind::FILES},
      {"QResource", TQtKind::FILES},
      {"QMimeDatabase", TQtKind::FILES},
      // Sockets and shared memory between processes, named in the file
      // system or the system's tables.
      {"QLocalSocket", TQtKind::PROCESSES},
      {"QLocalServer", TQtKind::PROCESSES},
      {"QSharedMemory", TQtKind::PROCESSES},
      {"QSystemSemaphore", TQtKind::PROCESSES},
      {"QImageReader", TQtKind::FILES},
      {"QImageWriter", TQtKind::FILES},
      {"QProcess", TQtKind::PROCESSES},
      {"QProcessEnvironment", TQtKind::ENVIRONMENT},
      {"qputenv", TQtKind::ENVIRONMENT},
      {"qgetenv", TQtKind::ENVIRONMENT},
      {"qunsetenv", TQtKind::ENVIRONMENT},
      {"qEnvironmentVariable", TQtKind::ENVIRONMENT},
      {"qEnvironmentVariableIsSet", TQtKind::ENVIRONMENT},
      {"qEnvironmentVariableIsEmpty", TQtKind::ENVIRONMENT},
      {"qEnvironmentVariableIntValue", TQtKind::ENVIRONMENT},
      {"QLibrary", TQtKind::LIBRARIES},
      {"QPluginLoader", TQtKind::LIBRARIES},
      {"QSettings", TQtKind::SETTINGS},
      {"QLockFile", TQtKind::LOCKS}};
  const auto Found = Names.find(Name);
  if (Found == Names.end())
    return std::nullopt;
  return Found->second;
}

std::string WithoutVersion(const std::string& Symbol) {
  // "unlink@GLIBC_2.2.5", "open@@GLIBC_2.2.5".
  return Symbol.substr(0, Symbol.find('@'));
}

std::string Demangled(const std::string& Symbol) {
  int Status = 0;
  const std::unique_ptr<char, decltype(&std::free)> Text(
      abi::__cxa_demangle(Symbol.c_str(), nullptr, nullptr, &Status), &std::free);
  return Status == 0 && Text != nullptr ? std::string(Text.get()) : Symbol;
}

std::vector<std::string> SymbolScopes(const std::string& Demangled) {
  std::string Text = Demangled;
  static const char* const Prefixes[] = {"vtable for ",
                                         "VTT for ",
                                         "typeinfo for ",
                                         "typeinfo name for ",
                                         "guard variable for ",
                                         "non-virtual thunk to ",
                                         "virtual thunk to ",
                                         "covariant return thunk to ",
                                         "TLS wrapper function for ",
                                         "TLS init function for ",
                                         "construction vtable for "};
  for (bool Stripped = true; Stripped;) {
    Stripped = false;
    for (const char* Prefix : Prefixes)
      if (Text.rfind(Prefix, 0) == 0) {
        Text.erase(0, std::strlen(Prefix));
        Stripped = true;
      }
  }
  std::vector<std::string> Scopes;
  std::string Current;
  int Depth = 0; // within <>, {} (a lambda's name) or [] (an ABI tag)
  for (std::size_t At = 0; At < Text.size(); ++At) {
    const char C = Text[At];
    if (Depth == 0 && Current.empty() && Text.compare(At, 8, "operator") == 0 &&
        (At + 8 == Text.size() || std::strchr("()<>=!+-*/%&|^~[],", Text[At + 8]) != nullptr ||
         Text[At + 8] == ' ')) {
      // "operator()", "operator<<": the name runs to its parameters.
      const std::size_t Open =
          Text.find('(', Text.compare(At + 8, 2, "()") == 0 ? At + 10 : At + 9);
      Current += Text.substr(At, (Open == std::string::npos ? Text.size() : Open) - At);
      break;
    }
    if (C == '<' || C == '{' || C == '[')
      ++Depth;
    else if ((C == '>' || C == '}' || C == ']') && Depth > 0)
      --Depth;
    else if (Depth > 0)
      continue;
    else if (C == '(')
      break;
    else if (C == ':' && Text.compare(At, 2, "::") == 0) {
      Scopes.push_back(std::move(Current));
      Current.clear();
      ++At;
    } else if (C == ' ') {
      // What came before was the return type of a template's function.
      Scopes.clear();
      Current.clear();
    } else
      Current += C;
  }
  if (!Current.empty())
    Scopes.push_back(std::move(Current));
  // "construction vtable for X-in-Y" stands for X.
  if (!Scopes.empty() && Scopes.back().find("-in-") != std::string::npos)
    Scopes.back().erase(Scopes.back().find("-in-"));
  return Scopes;
}

} // namespace LayerCheck
