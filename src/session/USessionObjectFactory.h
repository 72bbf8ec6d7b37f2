#pragma once

#include "UObject.h"
#include "UStringList.h"
#include "UTaskSession.h"

#include <map>
#include <memory>
#include <string>

class TConvertSession;
class TConvertTypeOptions;
class TSourceOptions;
class TSourceSetChoiceOptions;
class TDestOptions;
class TDestSetContainOptions;
class TSourceSetOptions;
class TDestSetOptions;
class TItemMapOptions;
class TItemMapSourceColumnOptions;
class TItemMapDestColumnOptions;

// What the factory needs of the log-file outputer it makes by name: where to write.
class ILogFileOutputer
{
public:
    virtual ~ILogFileOutputer() = default;
    virtual void SetLogFileName(const std::string &logFileName) = 0;
};

// Registered names of the engine classes the factory makes for an unattended run.
inline constexpr const char *ConvertSessionExecutorClassName =
    "UConvertSessionExecutor.TConvertSessionExecutor";
inline constexpr const char *LogConvertOutputerClassName =
    "ULogConvertOutputer.TLogConvertOutputer";

// Builds what an unattended run needs from a session file.
class TSessionObjectFactory
{
public:
    virtual ~TSessionObjectFactory() = default;
    virtual bool IsValidSessionFile(const std::string &fileName) const = 0;
    // Fails with ESessionFileInvalid, naming the key and the value, when the content of a file
    // of a valid kind cannot run (see CheckSessionFile).
    virtual void CheckSessionContent(const std::string &fileName) const = 0;
    virtual std::unique_ptr<TConvertSession> CreateSession(const std::string &fileName) = 0;
    // As CreateSession, for a run that can go on without reading its source first (a
    // replication run continuing from its checkpoint, whose table may be gone): a source that
    // cannot be read is left without its columns instead of failing the load.
    virtual std::unique_ptr<TConvertSession>
    CreateSessionWithoutPreview(const std::string &fileName);
    // The executor (a TConvertSessionExecutor of the engine).
    virtual std::unique_ptr<TObject> CreateExecutor(const std::string &fileName) = 0;
    // An outputer writing to the log file (a TLogConvertOutputer of the engine).
    virtual std::unique_ptr<TObject> CreateOutputer(const std::string &fileName,
                                                    const std::string &logFileName) = 0;
};

// The one place that knows which classes make up a conversion of a given kind. Its tables are
// filled on construction (call Initialize after constructing a subclass); the classes they name
// are created through the class registry, where each layer registered its own.
class TConvertSessionObjectFactory : public TSessionObjectFactory
{
public:
    // type=class name lines per role.
    using TTypeClasses = std::map<std::string, TStringList>;

    ~TConvertSessionObjectFactory() override;

    // Fills the tables: extensions, file settings, type classes.
    void Initialize();

    // The extension with its point, compared case-sensitively.
    bool IsValidSessionFile(const std::string &fileName) const override;
    void CheckSessionContent(const std::string &fileName) const override;
    std::unique_ptr<TConvertSession> CreateSession(const std::string &fileName) override;
    std::unique_ptr<TConvertSession>
    CreateSessionWithoutPreview(const std::string &fileName) override;
    std::unique_ptr<TObject> CreateExecutor(const std::string &fileName) override;
    std::unique_ptr<TObject> CreateOutputer(const std::string &fileName,
                                            const std::string &logFileName) override;

    virtual void RegisterExtensions() = 0;
    virtual void RegisterFileSettings() = 0;
    virtual void RegisterTypeClasses() = 0;
    virtual std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions() = 0;
    virtual std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions() = 0;

    const TStringList &Extensions() const { return m_extensions; }
    const std::map<std::string, TSessionFileSetting> &FileSettings() const
    {
        return m_fileSettings;
    }
    const TTypeClasses &SourceTypeClasses() const { return m_sourceTypeClasses; }
    const TTypeClasses &DestTypeClasses() const { return m_destTypeClasses; }

    void AddExtension(const std::string &extension, const std::string &convertType);
    void AddFileSetting(const std::string &convertType, const TSessionFileSetting &setting);
    void AddSourceTypeClass(const std::string &type, const std::string &role,
                            const std::string &className);
    void AddDestTypeClass(const std::string &type, const std::string &role,
                          const std::string &className);
    std::string GetSourceTypeClass(const std::string &type, const std::string &role) const;
    std::string GetDestTypeClass(const std::string &type, const std::string &role) const;
    // Empty fields for a kind that is not registered.
    TSessionFileSetting GetFileSetting(const std::string &convertType) const;
    // Empty when the extension is not registered.
    std::string GetConvertTypeOfExtension(const std::string &extension) const;

    static std::string QualifiedName(const std::string &name);
    static std::string OriginType(const std::string &type);
    static bool IsFileType(const std::string &type);

    std::unique_ptr<TConvertSession> NewSession(
        std::unique_ptr<TConvertTypeOptions> convertTypeOptions);

    // Models by role and type, made through the class registry.
    std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string &type);
    std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(const std::string &type);
    std::unique_ptr<TDestOptions> NewDestOptions(const std::string &type);
    std::unique_ptr<TDestSetContainOptions> NewDestSetContainOptions(const std::string &type);

    // Models by the shape of the convert type; each fails with its own text followed by the
    // convert type's DescribeTypes when the type fits no shape.
    std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions &options);
    std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions &options);
    std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions &options);

private:
    std::unique_ptr<TConvertSession> createSession(const std::string &fileName,
                                                   bool withoutPreview);

    TStringList m_extensions;
    std::map<std::string, TSessionFileSetting> m_fileSettings;
    TTypeClasses m_sourceTypeClasses;
    TTypeClasses m_destTypeClasses;
};
