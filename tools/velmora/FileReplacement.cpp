/*
 * Writes a file under a temporary name in the target's folder and gives it the final name only in
 * commit. open checks the target and wraps the temporary file in a SyncedFileStream, whose writes,
 * flushes and close note their status in a shared Outcome that commit reads. The Outcome outlives
 * the stream, so errors stay visible after releaseStream, but a writer that took the stream must
 * have closed it before commit. removeLeftoverTemporaryFiles clears up after processes that ended
 * without doing so.
 */
#include "FileReplacement.h"

#include "FileSystemCalls.h"

namespace velmora::cli
{
namespace
{
// Temporary files carry the id of the process writing them, so that a later run can tell the
// leftovers of a killed run from the files of one still going.
const juce::String temporaryPrefix = ".velmora-p";
const juce::String temporaryExtension = ".tmp";

// The shared folder lets the final move be a plain rename. Process 4321 gets a name such as
// .velmora-p4321-1a2b3c4d.tmp, where the random part keeps apart several files of one process.
juce::File temporaryFileBeside (const juce::File& target)
{
    return target.getParentDirectory().getNonexistentChildFile (
        temporaryPrefix + juce::String (currentProcessId()) + "-" + juce::Uuid().toString().substring (0, 8), temporaryExtension,
        false);
}

juce::String causeOf (const juce::Result& result)
{
    const auto message = result.getErrorMessage().trim();
    return message.isEmpty() ? juce::String ("writing failed") : message;
}
} // namespace

struct FileReplacement::Outcome
{
    juce::Result status = juce::Result::ok();

    // The first failure stays; later ones, often mere consequences of it, do not replace it.
    void note (const juce::Result& result)
    {
        if (status.wasOk() && result.failed())
            status = result;
    }
};

namespace
{
// The temporary file's stream: keeps the first error's cause (errno's words) and syncs the file
// to the disk when it is closed, also when an audio writer owns and closes it.
class SyncedFileStream final : public juce::OutputStream
{
public:
    SyncedFileStream (std::unique_ptr<juce::FileOutputStream> stream, std::shared_ptr<FileReplacement::Outcome> sharedOutcome)
        : file (std::move (stream)), outcome (std::move (sharedOutcome))
    {
    }

    ~SyncedFileStream() override
    {
        file->flush(); // writes the buffer and syncs the file (fsync, FlushFileBuffers)
        // Read here because file is destroyed after this body, and a destructor cannot return a
        // result.
        outcome->note (file->getStatus());
    }

    void flush() override
    {
        file->flush();
        outcome->note (file->getStatus());
    }

    bool setPosition (juce::int64 position) override { return file->setPosition (position); }
    juce::int64 getPosition() override { return file->getPosition(); }

    bool write (const void* data, size_t bytes) override
    {
        const bool ok = file->write (data, bytes);
        outcome->note (file->getStatus());
        // Should a write return false with the status still ok, a general failure is noted so that
        // commit refuses the file.
        if (! ok && outcome->status.wasOk())
            outcome->note (juce::Result::fail ("writing failed"));
        return ok;
    }

private:
    std::unique_ptr<juce::FileOutputStream> file;
    std::shared_ptr<FileReplacement::Outcome> outcome;
};
} // namespace

juce::String cannotWrite (const juce::File& target, const juce::String& cause)
{
    return "cannot write " + target.getFullPathName() + ": " + cause.substring (0, 1).toLowerCase() + cause.substring (1);
}

bool checkWritableTarget (const juce::File& target, juce::String& error)
{
    if (target.isDirectory())
        error = cannotWrite (target, "it is a folder");
    else if (! target.getParentDirectory().isDirectory())
        error = cannotWrite (target, target.getParentDirectory().exists() ? "its folder is a file" : "the folder does not exist");
    // The answer is read from error itself, so callers must pass it in empty.
    return error.isEmpty();
}

juce::StringArray removeLeftoverTemporaryFiles (const juce::File& folder)
{
    juce::StringArray removed;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, temporaryPrefix + "*" + temporaryExtension))
    {
        // For .velmora-p4321-1a2b3c4d.tmp the id is 4321. A name without a purely numeric id is
        // kept, and so is the file of a running process, this one included.
        const auto id = file.getFileName().fromFirstOccurrenceOf (temporaryPrefix, false, false).upToFirstOccurrenceOf ("-", false, false);
        if (id.isEmpty() || ! id.containsOnly ("0123456789") || processIsRunning (id.getIntValue()))
            continue;
        if (file.deleteFile())
            removed.add (file.getFileName());
    }
    return removed;
}

FileReplacement::FileReplacement() = default;

FileReplacement::~FileReplacement()
{
    out.reset(); // closed before the temporary file is deleted with temp
}

juce::OutputStream* FileReplacement::open (const juce::File& targetFile, ExistingFile existingFile, juce::String& error)
{
    target = targetFile;
    existing = existingFile;
    if (! checkWritableTarget (target, error))
        return nullptr;
    // An early refusal, before any audio is written; commit has moveFile refuse again, as a file
    // may appear in between.
    if (existing == ExistingFile::keep && target.exists())
    {
        error = cannotWrite (target, "the file exists (give --overwrite to replace it)");
        return nullptr;
    }

    temp = std::make_unique<juce::TemporaryFile> (target, temporaryFileBeside (target));
    auto stream = std::make_unique<juce::FileOutputStream> (temp->getFile());
    if (stream->failedToOpen())
    {
        error = cannotWrite (target, causeOf (stream->getStatus()));
        return nullptr;
    }
    // Set only once the stream is open: when a first open fails, outcome stays null and commit
    // refuses.
    outcome = std::make_shared<Outcome>();
    out = std::make_unique<SyncedFileStream> (std::move (stream), outcome);
    return out.get();
}

std::unique_ptr<juce::OutputStream> FileReplacement::releaseStream() { return std::move (out); }

juce::OutputStream* FileReplacement::stream() const noexcept { return out.get(); }

juce::String FileReplacement::writeFailure() const
{
    return outcome != nullptr && outcome->status.failed() ? causeOf (outcome->status) : juce::String();
}

const juce::File& FileReplacement::temporaryFile() const
{
    static const juce::File none;
    return temp != nullptr ? temp->getFile() : none;
}

bool FileReplacement::commit (juce::String& error)
{
    if (temp == nullptr || outcome == nullptr)
    {
        error = cannotWrite (target, "writing failed");
        return false;
    }
    out.reset(); // syncs the file, if a writer has not closed it already
    // Checked only after the close, since writing the last buffered bytes or syncing them may fail
    // there.
    if (outcome->status.failed())
    {
        error = cannotWrite (target, causeOf (outcome->status));
        return false;
    }

    bool exists = false;
    juce::String cause;
    if (! moveFile (temp->getFile(), target, existing == ExistingFile::replace, exists, cause))
    {
        error = exists ? cannotWrite (target, "a file of that name appeared while writing; it is kept (give --overwrite to replace it)")
                       : cannotWrite (target, cause);
        return false;
    }
    // The target already has its new content here, so a failure leaves the new file in place and
    // only its durability in doubt.
    if (! syncFolder (target.getParentDirectory()))
    {
        error = cannotWrite (target, "the folder cannot be synced to the disk: " + lastSystemError());
        return false;
    }
    return true;
}
} // namespace velmora::cli
