#include "FileReplacement.h"

#include "core/presets/StoredFiles.h"

namespace velmora::cli
{
bool checkWritableTarget (const juce::File& target, juce::String& error)
{
    if (target.isDirectory())
        error = "cannot write " + target.getFullPathName() + ": it is a folder";
    else if (! target.getParentDirectory().isDirectory())
        error = "cannot write " + target.getFullPathName() + ": the folder does not exist";
    return error.isEmpty();
}

FileReplacement::FileReplacement() = default;

FileReplacement::~FileReplacement()
{
    out.reset(); // closed before the temporary file is deleted with temp
}

juce::FileOutputStream* FileReplacement::open (const juce::File& targetFile, juce::String& error)
{
    target = targetFile;
    if (! checkWritableTarget (target, error))
        return nullptr;

    temp = velmora::makeTemporaryFileBeside (target);
    auto stream = std::make_unique<juce::FileOutputStream> (temp->getFile());
    if (stream->failedToOpen())
    {
        error = "cannot write " + target.getFullPathName() + ": the folder is not writable";
        return nullptr;
    }
    out = std::move (stream);
    return out.get();
}

const juce::File& FileReplacement::temporaryFile() const
{
    static const juce::File none;
    return temp != nullptr ? temp->getFile() : none;
}

bool FileReplacement::commit (juce::String& error)
{
    if (temp == nullptr)
    {
        error = "cannot write " + target.getFullPathName() + ": writing failed";
        return false;
    }
    if (out != nullptr)
    {
        out->flush();
        const bool failed = out->getStatus().failed();
        out.reset();
        if (failed)
        {
            error = "cannot write " + target.getFullPathName() + ": writing failed";
            return false;
        }
    }
    if (! temp->overwriteTargetFileWithTemporary())
    {
        error = "cannot replace " + target.getFullPathName();
        return false;
    }
    return true;
}
} // namespace velmora::cli
