#pragma once
// The user's link secret: a random token (128 bits, 32 hexadecimal digits)
// that every name this user's programs give to shared memory and instance
// locks in /dev/shm carries ("/av-<secret>.<namespace>.<kind>.<name>",
// namespace.h).  /dev/shm is one place for every user, and anyone may make
// any name in it first, which only its maker can remove: a name another
// user can work out (a namespace, a uid, a pid) could be taken before us and
// hold us out.  A name with the secret in it cannot be guessed.
//
// The secret is made once, the first time any program of the user needs it,
// and kept in the file <home>/.local/state/av/link-secret (mode 0600, in a
// folder of mode 0700).  The home is the password database's entry for the
// user, never $HOME: every program of the user (started from a desktop, a
// terminal, a test with a home of its own) must find the same file, or two
// of them would never meet.  The file is made whole before it takes its
// name (written aside, then linked in place without replacing one that is
// there), so a reader never sees it half written and two first starts agree
// on one secret.
//
// Only a regular file of this user's that no one else may use, holding
// exactly the 32 digits and a line end, is taken; a link, another user's
// file, a file open to others, one of another size or content is refused
// aloud (once, on standard error, with the reason and the file's path), and
// then no shared name can be made: the programs cannot link until the user
// removes the file (a new one is made at the next start).

#include <filesystem>
#include <optional>
#include <string>

namespace ws {

// The secret, made on first use; empty when it is refused (told aloud).
std::string linkSecret();
// Why the secret is refused ("<file>: <reason>"); empty when it is taken.
std::string linkSecretRefusal();
// Where the secret is kept.  Empty when the user's home cannot be found.
std::filesystem::path linkSecretFile();

// Tests: keep the secret in that folder (an existing private folder of this
// user's) from now on, in this process only; an empty path goes back to the
// user's own.  Names made after the call carry that folder's secret.
void setLinkSecretFolder(const std::filesystem::path& folder);

// The secret in the folder (made there when absent): the digits, else
// nullopt with the reason in *why.  The folder must be this user's alone.
std::optional<std::string> loadLinkSecret(const std::filesystem::path& folder, std::string* why);

}  // namespace ws
