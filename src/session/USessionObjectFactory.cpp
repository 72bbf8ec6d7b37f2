/*
 * Builds convert sessions and their option models from tables that Initialize fills: extensions to
 * kinds, kinds to file settings, and per role a type-to-class list for each side. A session takes
 * its kind from the file, or from the extension when the file gives no options, gets that kind's
 * file settings and then loads the file. An option model's class is looked up by role and type,
 * qualified as "U<name>.T<name>" and created through the class registry, checked against the
 * expected base class.
 */
#include "USessionObjectFactory.h"

#include "UConvertSession.h"
#include "UConvertTypeOptions.h"
#include "UDestOptions.h"
#include "UDestSetContainOptions.h"
#include "UDestSetOptions.h"
#include "UExceptions.h"
#include "UFileUtils.h"
#include "UItemMapColumnOptions.h"
#include "UItemMapOptions.h"
#include "URttiUtil.h"
#include "USessionFileCheck.h"
#include "USourceOptions.h"
#include "USourceSetChoiceOptions.h"
#include "USourceSetOptions.h"

namespace {

const std::string factoryName = "TConvertSessionObjectFactory.";

// The error for a convert type whose shape is none of 1-to-1, N-to-1 or N-to-N; callers throw it.
Exception shapeError(const char *builder, const TConvertTypeOptions &options)
{
    return Exception(factoryName + builder + " Error ConvertTypeOptions: " +
                     options.DescribeTypes());
}

// Two steps: the role picks a type-to-class list, then the type picks the class. Csv and Tsv read
// the Txt entry, so one AddSourceTypeClass("Txt", ...) serves all three. A missing role and a
// missing type fail with different texts, each naming side, type and role.
std::string lookupTypeClass(const TConvertSessionObjectFactory::TTypeClasses &classes,
                            const std::string &type, const std::string &role,
                            const std::string &operation, const std::string &side)
{
    auto found = classes.find(role);
    if (found == classes.end())
        throw Exception(factoryName + operation + " TryGetValue False Error " + side +
                        "/ClassType: " + type + "/" + role);
    const std::string lookupType = (type == "Csv" || type == "Tsv") ? "Txt" : type;
    std::string className = found->second.Values(lookupType);
    if (className.empty())
        throw Exception(factoryName + operation + " Result Empty Error " + side +
                        "/ClassType: " + type + "/" + role);
    return className;
}

// The class table holds short names; QualifiedName turns "X" into "UX.TX", and the registry
// creates that class checked against expectedClassName.
template <typename T>
std::unique_ptr<T> createNamed(const std::string &name, const char *expectedClassName)
{
    return TRttiUtil::CreateObjectAs<T>(TConvertSessionObjectFactory::QualifiedName(name),
                                        expectedClassName);
}

} // namespace

TConvertSessionObjectFactory::~TConvertSessionObjectFactory() = default;

// Until this runs every table is empty: GetSourceTypeClass and GetDestTypeClass throw, and the
// other lookups give empty results or default settings.
void TConvertSessionObjectFactory::Initialize()
{
    RegisterExtensions();
    RegisterFileSettings();
    RegisterTypeClasses();
}

bool TConvertSessionObjectFactory::IsValidSessionFile(const std::string &fileName) const
{
    const std::string extension = ExtractFileExt(fileName);
    // A match on an empty extension still fails, so a name without extension is never a session
    // file.
    for (int i = 0; i < m_extensions.Count(); ++i) {
        if (m_extensions.Names(i) == extension)
            return !extension.empty();
    }
    return false;
}

void TConvertSessionObjectFactory::CheckSessionContent(const std::string &fileName) const
{
    // The extension's kind is only the fallback: CheckSessionFile prefers the file's own
    // ConvertType key.
    CheckSessionFile(fileName, GetConvertTypeOfExtension(ExtractFileExt(fileName)));
}

// Base version: it loads the session just as CreateSession does.
std::unique_ptr<TConvertSession>
TSessionObjectFactory::CreateSessionWithoutPreview(const std::string &fileName)
{
    return CreateSession(fileName);
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::CreateSession(
    const std::string &fileName)
{
    return createSession(fileName, false);
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::CreateSessionWithoutPreview(
    const std::string &fileName)
{
    return createSession(fileName, true);
}

std::unique_ptr<TConvertSession>
TConvertSessionObjectFactory::createSession(const std::string &fileName, bool withoutPreview)
{
    // The file's own kind wins; the extension's kind is used only when the file yields no options
    // at all.
    std::unique_ptr<TConvertTypeOptions> options = TConvertTypeOptions::CreateFromFile(fileName);
    if (!options)
        options = TConvertTypeOptions::CreateFromConvertType(
            GetConvertTypeOfExtension(ExtractFileExt(fileName)));
    // A file that kept its sides but lost its kind would otherwise get no file settings (no
    // recent-files key, no extension) until it is loaded.
    if (options->ConvertType.empty())
        options->ConvertType = GetConvertTypeOfExtension(ExtractFileExt(fileName));
    std::unique_ptr<TConvertSession> session = NewSession(std::move(options));
    TSourceOptions &source = session->SourceSetOptions().SourceOptions();
    // The flag is set only around Load and cleared right after, so later loads of this session
    // start with it off.
    source.KeepLoadingWithoutPreview = withoutPreview;
    session->Load(fileName);
    source.KeepLoadingWithoutPreview = false;
    return session;
}

// The name is ignored; every kind gets the same executor class.
std::unique_ptr<TObject> TConvertSessionObjectFactory::CreateExecutor(const std::string &)
{
    return TRttiUtil::CreateObject(ConvertSessionExecutorClassName);
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::CreateOutputer(
    const std::string &, const std::string &logFileName)
{
    // Created by name, so the interface is checked here: a registered class without
    // ILogFileOutputer fails with the registry's cast text instead of losing the log file name.
    std::unique_ptr<TObject> outputer = TRttiUtil::CreateObject(LogConvertOutputerClassName);
    auto *logOutputer = dynamic_cast<ILogFileOutputer *>(outputer.get());
    if (!logOutputer)
        throw Exception(TRttiUtil::CastErrorText("ILogFileOutputer", outputer->ClassName()));
    logOutputer->SetLogFileName(logFileName);
    return outputer;
}



void TConvertSessionObjectFactory::AddExtension(const std::string &extension,
                                                const std::string &convertType)
{
    // Registering an extension again replaces its kind.
    m_extensions.SetValues(extension, convertType);
}

void TConvertSessionObjectFactory::AddFileSetting(const std::string &convertType,
                                                  const TSessionFileSetting &setting)
{
    m_fileSettings[convertType] = setting;
}

void TConvertSessionObjectFactory::AddSourceTypeClass(const std::string &type,
                                                      const std::string &role,
                                                      const std::string &className)
{
    // The role's list is made on first use; a later class for the same type replaces the earlier
    // one.
    m_sourceTypeClasses[role].SetValues(type, className);
}

void TConvertSessionObjectFactory::AddDestTypeClass(const std::string &type,
                                                    const std::string &role,
                                                    const std::string &className)
{
    m_destTypeClasses[role].SetValues(type, className);
}

std::string TConvertSessionObjectFactory::GetSourceTypeClass(const std::string &type,
                                                             const std::string &role) const
{
    return lookupTypeClass(m_sourceTypeClasses, type, role, "GetSourceTypeClass", "SourceType");
}

std::string TConvertSessionObjectFactory::GetDestTypeClass(const std::string &type,
                                                           const std::string &role) const
{
    return lookupTypeClass(m_destTypeClasses, type, role, "GetDestTypeClass", "DestType");
}

TSessionFileSetting TConvertSessionObjectFactory::GetFileSetting(
    const std::string &convertType) const
{
    auto found = m_fileSettings.find(convertType);
    // An unknown kind gets default settings rather than an error.
    return found == m_fileSettings.end() ? TSessionFileSetting() : found->second;
}

std::string TConvertSessionObjectFactory::GetConvertTypeOfExtension(
    const std::string &extension) const
{
    // An empty extension never yields a kind, even if one was registered.
    if (extension.empty())
        return std::string();
    return m_extensions.Values(extension);
}

std::string TConvertSessionObjectFactory::QualifiedName(const std::string &name)
{
    // "SourceOptions" gives "USourceOptions.TSourceOptions", the same form as
    // ConvertItemClassName.
    return "U" + name + ".T" + name;
}

std::string TConvertSessionObjectFactory::OriginType(const std::string &type)
{
    return type + "_Origin";
}

bool TConvertSessionObjectFactory::IsFileType(const std::string &type)
{
    for (const char *fileType : {"Txt", "Csv", "Tsv", "Ini", "Excel", "Xml", "Json", "Rdf"}) {
        if (type == fileType)
            return true;
    }
    return false;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewSession(
    std::unique_ptr<TConvertTypeOptions> convertTypeOptions)
{
    // Copied before the move, because convertTypeOptions is empty once the session owns it.
    const std::string convertType = convertTypeOptions->ConvertType;
    auto session = std::make_unique<TConvertSession>(*this, std::move(convertTypeOptions));
    // The file settings are keyed by the kind the options carry, which createSession fills from
    // the extension when the file left it empty.
    session->ApplyFileSetting(GetFileSetting(convertType));
    return session;
}

std::unique_ptr<TSourceOptions> TConvertSessionObjectFactory::NewSourceOptions(
    const std::string &type)
{
    return createNamed<TSourceOptions>(GetSourceTypeClass(type, "SourceOptions"),
                                       "TSourceOptions");
}

std::unique_ptr<TSourceSetChoiceOptions> TConvertSessionObjectFactory::NewSourceSetChoiceOptions(
    const std::string &type)
{
    return createNamed<TSourceSetChoiceOptions>(GetSourceTypeClass(type, "SourceSetChoiceOptions"),
                                                "TSourceSetChoiceOptions");
}

std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(const std::string &type)
{
    return createNamed<TDestOptions>(GetDestTypeClass(type, "DestOptions"), "TDestOptions");
}

std::unique_ptr<TDestSetContainOptions> TConvertSessionObjectFactory::NewDestSetContainOptions(
    const std::string &type)
{
    return createNamed<TDestSetContainOptions>(GetDestTypeClass(type, "DestSetContainOptions"),
                                               "TDestSetContainOptions");
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(
    const TConvertTypeOptions &options)
{
    // A 1-to-1 source is built for the type itself; N-to-1 and N-to-N build one for the set's
    // element type (SetElementType) together with its choice options.
    if (options.Is1To1())
        return std::make_unique<T1ItemSourceSetOptions>(options.SourceType,
                                                        NewSourceOptions(options.SourceType));
    const std::string elementType = TConvertTypeOptions::SetElementType(options.SourceType);
    if (options.IsNTo1() || options.IsNToN())
        return std::make_unique<TNItemSourceSetOptions>(
            elementType, options.IsNTo1() ? SetTypeNTo1 : SetTypeNToN,
            NewSourceOptions(elementType), NewSourceSetChoiceOptions(elementType));
    throw shapeError("NewSourceSetOptions", options);
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(
    const TConvertTypeOptions &options)
{
    // N-to-1 writes to a single destination, so it takes the 1-to-1 shape; only N-to-N builds
    // element destinations with container options.
    if (options.Is1To1() || options.IsNTo1())
        return std::make_unique<T1ItemDestSetOptions>(options.DestType,
                                                      NewDestOptions(options.DestType));
    if (options.IsNToN()) {
        const std::string elementType = TConvertTypeOptions::SetElementType(options.DestType);
        return std::make_unique<TNItemDestSetOptions>(elementType, NewDestOptions(elementType),
                                                      NewDestSetContainOptions(elementType));
    }
    throw shapeError("NewDestSetOptions", options);
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(
    const TConvertTypeOptions &options)
{
    if (options.Is1To1())
        return std::make_unique<T1To1ItemMapOptions>();
    if (options.IsNTo1())
        return std::make_unique<TNTo1ItemMapOptions>();
    // Only the N-to-N map is given the convert options and the column option models.
    if (options.IsNToN())
        return std::make_unique<TNToNItemMapOptions>(options, NewItemMapSourceColumnOptions(),
                                                     NewItemMapDestColumnOptions());
    throw shapeError("NewItemMapOptions", options);
}














