#pragma once
// The small SOAP runtime of the outside services' bindings: remotable records (fields with
// presence flags, owned nested records and lists), the remotable-type registry (namespace and
// XML name of every record, list and enumeration, serialisation options, external property
// names) and the invokable registry (interfaces with their namespace, SOAP action, invoke
// options and the per-operation parameter entries).
//
// A record class is declared from a table of its fields (EIS_SOAP_REGISTRO below): each field
// gets a getter, a setter that stores the value and sets its presence flag, and a
// name_Specified() flag getter. The field tables are the records' "type information"; the
// registry holds what the registration fixes. Envelopes are written and read by EnvelopeSoap.h.

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

class TRemotable;
struct TClasseSoap;
struct TListaSoapInfo;
struct TEnumSoap;

enum class TTipoCampoSoap { Texto, Int32, Int64, Int8, DataHora, Enum, Registro, Lista };

// Field flags (the runtime's IS_OPTN, IS_NLBL, IS_UNQL).
enum : unsigned { cfOpcional = 1, cfAnulavel = 2, cfNaoQualificado = 4 };
// Serialisation options of a type (xoLiteralParam: the record stands for a whole message).
enum : unsigned { xoLiteralParam = 1 };
// Invoke options of an interface.
enum : unsigned { ioDocument = 1, ioLiteral = 2 };

struct TCampoSoap
{
  const char* sNome = nullptr; // property name (to_, message_)
  TTipoCampoSoap Tipo = TTipoCampoSoap::Texto;
  unsigned iFlags = 0;
  const TClasseSoap* (*fClasse)() = nullptr;   // record of a record field, item of a list field
  const TListaSoapInfo* (*fLista)() = nullptr; // list type of a list field
  const TEnumSoap* (*fEnum)() = nullptr;
};

struct TClasseSoap
{
  const char* sNome;
  const TClasseSoap* (*fBase)();
  std::span<const TCampoSoap> CamposProprios;
  std::unique_ptr<TRemotable> (*fCria)();
  unsigned iOpcoesConstrutor; // options every new instance gets
  bool bExcecao;              // derives from ERemotableException

  const TClasseSoap* Base() const { return fBase ? fBase() : nullptr; }
  int NumeroCampos() const;
  // Field i of the record, inherited fields first.
  const TCampoSoap& Campo(int i) const;
  bool DerivaDe(const TClasseSoap& outra) const;
};

struct TListaSoapInfo
{
  const char* sNome;
  const TClasseSoap* (*fItem)();
};

struct TEnumSoap
{
  const char* sNome;
  std::span<const char* const> Nomes; // by ordinal
};

using TListaRegistros = std::vector<std::unique_ptr<TRemotable>>;
using TValorSoap =
    std::variant<std::monostate, QString, qint64, QDateTime, std::unique_ptr<TRemotable>, TListaRegistros>;

// A record of a binding. It owns its nested records and list items; destroying it releases
// first each list (items and list, in field order), then each nested record.
class TRemotable
{
public:
  virtual ~TRemotable();
  // A deep copy (nested records and lists included).
  TRemotable(const TRemotable& outro);
  TRemotable& operator=(const TRemotable&) = delete;

  const TClasseSoap& ClasseSoapInstancia() const { return *pPvClasse; }
  // A new record of the same class with a deep copy of the values and flags.
  std::unique_ptr<TRemotable> Clona() const;
  unsigned SerializationOptions = 0;

  // Generic access of the serializer, by field index (inherited fields first).
  bool Presente(int i) const { return vPvPresentes[size_t(i)]; }
  const TValorSoap& Valor(int i) const { return vPvValores[size_t(i)]; }
  // Stores the value and sets the presence flag, as assigning the property does.
  void DefineValor(int i, TValorSoap v);
  // Appends an item to a list field (a list read item by item) and sets its flag.
  void AdicionaItem(int i, std::unique_ptr<TRemotable> pItem);

  // Records alive in the process (a diagnostic of ownership).
  static int Instancias();

  static constexpr int iFimCampos = 0;

protected:
  explicit TRemotable(const TClasseSoap& classe);
  QString Texto(int i) const;
  qint64 Inteiro(int i) const;
  QDateTime DataHora(int i) const;
  TRemotable* Registro(int i) const;
  const TListaRegistros& Lista(int i) const;
  template <typename T>
  void DefineLista(int i, std::vector<std::unique_ptr<T>> v)
  {
    TListaRegistros l;
    l.reserve(v.size());
    for (auto& p : v)
      l.push_back(std::move(p));
    DefineValor(i, std::move(l));
  }

private:
  const TClasseSoap* pPvClasse;
  std::vector<TValorSoap> vPvValores;
  std::vector<bool> vPvPresentes;
};

// A SOAP fault. The fault records of a binding derive from it; Lanca throws the record as its
// own class.
class ERemotableException : public std::exception, public TRemotable
{
public:
  QString FaultCode;
  QString FaultString;
  [[noreturn]] virtual void Lanca() const { throw *this; }
  // A fault without a known detail.
  ERemotableException(const QString& sCodigo, const QString& sTexto);
  void DefineFalha(const QString& sCodigo, const QString& sTexto);
  const char* what() const noexcept override { return sPvTexto.c_str(); }

protected:
  explicit ERemotableException(const TClasseSoap& classe);

private:
  std::string sPvTexto;
};

// An answer that is no SOAP envelope (HTTP status, transport failure, unreadable XML).
class ESOAPHTTPException : public std::runtime_error
{
public:
  ESOAPHTTPException(const QString& sMensagem, int iStatus, bool bEnviado = true)
      : std::runtime_error(sMensagem.toStdString()), Mensagem(sMensagem), StatusCode(iStatus), PedidoEnviado(bEnviado)
  {}
  QString Mensagem;
  int StatusCode;
  // False only when nothing of the request left this program (EErroREST::PedidoEnviado).
  bool PedidoEnviado;
};

// ---- the invokable registry's view of an interface (its declared operations)

// The base of the service interfaces.
class IInvokable
{
public:
  virtual ~IInvokable() = default;
};

enum class TTipoParametroSoap { Texto, Int32, Registro, Lista };

struct TParametroOperacao
{
  const char* sNome = nullptr;
  TTipoParametroSoap Tipo = TTipoParametroSoap::Texto;
  const TClasseSoap* (*fClasse)() = nullptr; // record, or item of a list
};

struct TOperacaoSoap
{
  const char* sNome;
  std::vector<TParametroOperacao> Parametros;
  TParametroOperacao Resultado;
};

struct TDescricaoInterface
{
  const char* sNome;
  std::vector<TOperacaoSoap> Operacoes;
  const TOperacaoSoap* Operacao(const QString& sNome) const;
};

// ---- the registries

struct TTipoRegistrado
{
  enum TGenero { Registro, Lista, Enumeracao } Genero;
  const void* pTipo; // TClasseSoap, TListaSoapInfo or TEnumSoap
  QString sNome;     // class name
  QString sNamespace;
  QString sNomeXml;
  unsigned iOpcoes = 0;
  std::map<QString, QString> NomesExternos; // property -> element
  std::map<QString, QString> NomesItens;    // list property -> item element
};

struct TInfoParametro
{
  QString sNome;
  unsigned iFlags = 0;
  QString sNamespace;
};

struct TInfoMetodo
{
  QString sNomeExterno;
  QString sNomeRetorno;
  unsigned iFlagsRetorno = 0;
  std::vector<TInfoParametro> Parametros;
  const TInfoParametro* Parametro(const QString& sNome) const;
};

struct TInterfaceRegistrada
{
  const TDescricaoInterface* pDescricao;
  QString sNamespace;
  QString sCodificacao;
  QString sAcaoPadrao; // "%operationName%" stands for the operation's name
  unsigned iOpcoes = 0;
  std::map<QString, TInfoMetodo> Metodos;
  QString Acao(const QString& sOperacao) const;
  const TInfoMetodo* Metodo(const QString& sOperacao) const;
};

class TRegistroSoap
{
public:
  // ---- remotable types (entries kept in registration order)
  void RegistraClasse(const TClasseSoap& classe, const QString& sNamespace, const QString& sNomeXml = QString());
  void RegistraLista(const TListaSoapInfo& lista, const QString& sNamespace, const QString& sNomeXml);
  void RegistraEnum(const TEnumSoap& e, const QString& sNamespace, const QString& sNomeXml);
  void RegistraOpcoes(const void* pTipo, unsigned iOpcoes);
  void RegistraNomeExterno(const TClasseSoap& classe, const QString& sPropriedade, const QString& sExterno);
  void RegistraNomeItem(const TClasseSoap& classe, const QString& sPropriedade, const QString& sItem);

  const std::vector<TTipoRegistrado>& Tipos() const { return lPvTipos; }
  const TTipoRegistrado* Tipo(const void* pTipo) const;
  // The registration of a record class, or of the nearest registered base for the property
  // names; throws ERemotableException when the class is not registered.
  const TTipoRegistrado& Classe(const TClasseSoap& classe) const;
  // The element name of a property of a record (its external name, else its own).
  QString NomeElemento(const TClasseSoap& classe, const QString& sPropriedade) const;
  QString NomeItem(const TClasseSoap& classe, const QString& sPropriedade) const;
  // The fault class registered under that XML name in that namespace.
  const TClasseSoap* ClasseExcecao(const QString& sNamespace, const QString& sNomeXml) const;

  // ---- invokable interfaces
  void RegistraInterface(const TDescricaoInterface& d, const QString& sNamespace, const QString& sCodificacao);
  void RegistraAcaoPadrao(const TDescricaoInterface& d, const QString& sAcao);
  void RegistraOpcoesInvocacao(const TDescricaoInterface& d, unsigned iOpcoes);
  void RegistraMetodo(const TDescricaoInterface& d, const QString& sMetodo, const QString& sNomeExterno,
                      const QString& sNomeRetorno, unsigned iFlagsRetorno);
  void RegistraParametro(const TDescricaoInterface& d, const QString& sMetodo, const QString& sParametro,
                         unsigned iFlags, const QString& sNamespace);
  const std::vector<TInterfaceRegistrada>& Interfaces() const { return lPvInterfaces; }
  const TInterfaceRegistrada* Interface(const QString& sNome) const;

private:
  TInterfaceRegistrada& InterfaceDe(const TDescricaoInterface& d);
  TTipoRegistrado& Adiciona(TTipoRegistrado t);
  std::vector<TTipoRegistrado> lPvTipos;
  std::vector<TInterfaceRegistrada> lPvInterfaces;
};

// ---- declaring records from field tables
//
// A field table is a macro taking one macro F and listing F(Kind, name, flags, Type) per field:
// Kind is Texto, Int32, Int64, Int8, DataHora, Enum, Registro or Lista; Type is void for simple
// kinds, the enumeration, the record class, or the list type (a struct with Item and Info()).

namespace SoapDetalhe {
template <typename T>
struct TiposCampo
{
  static const TClasseSoap* Classe()
  {
    if constexpr (std::is_base_of_v<TRemotable, T>)
      return &T::ClasseSoap();
    else if constexpr (requires { typename T::Item; })
      return &T::Item::ClasseSoap();
    else
      return nullptr;
  }
  static const TListaSoapInfo* Lista()
  {
    if constexpr (requires { T::Info(); })
      return &T::Info();
    else
      return nullptr;
  }
  static const TEnumSoap* Enum()
  {
    if constexpr (std::is_enum_v<T>)
      return &DescritorEnum(T{});
    else
      return nullptr;
  }
};
template <>
struct TiposCampo<void>
{
  static const TClasseSoap* Classe() { return nullptr; }
  static const TListaSoapInfo* Lista() { return nullptr; }
  static const TEnumSoap* Enum() { return nullptr; }
};
template <typename B>
const TClasseSoap* ClasseBase()
{
  if constexpr (requires { B::ClasseSoap(); })
    return &B::ClasseSoap();
  else
    return nullptr;
}
} // namespace SoapDetalhe

#define EIS_SOAP_SEM_CAMPOS(F)
#define EIS_SOAP_INDICE(K, nome, flags, T) i_##nome,
#define EIS_SOAP_ACESSO(K, nome, flags, T) EIS_SOAP_ACESSO_##K(nome, T)
#define EIS_SOAP_PRESENTE(nome)                                                                                        \
  bool nome##_Specified() const { return Presente(i_##nome); }
#define EIS_SOAP_ACESSO_Texto(nome, T)                                                                                 \
  QString nome() const { return Texto(i_##nome); }                                                                     \
  void Set##nome(const QString& v) { DefineValor(i_##nome, v); }                                                       \
  EIS_SOAP_PRESENTE(nome)
#define EIS_SOAP_ACESSO_INTEIRO(nome, C)                                                                               \
  C nome() const { return C(Inteiro(i_##nome)); }                                                                      \
  void Set##nome(C v) { DefineValor(i_##nome, qint64(v)); }                                                            \
  EIS_SOAP_PRESENTE(nome)
#define EIS_SOAP_ACESSO_Int32(nome, T) EIS_SOAP_ACESSO_INTEIRO(nome, qint32)
#define EIS_SOAP_ACESSO_Int64(nome, T) EIS_SOAP_ACESSO_INTEIRO(nome, qint64)
#define EIS_SOAP_ACESSO_Int8(nome, T) EIS_SOAP_ACESSO_INTEIRO(nome, qint8)
#define EIS_SOAP_ACESSO_Enum(nome, T) EIS_SOAP_ACESSO_INTEIRO(nome, T)
#define EIS_SOAP_ACESSO_DataHora(nome, T)                                                                              \
  QDateTime nome() const { return DataHora(i_##nome); }                                                                \
  void Set##nome(const QDateTime& v) { DefineValor(i_##nome, v); }                                                     \
  EIS_SOAP_PRESENTE(nome)
#define EIS_SOAP_ACESSO_Registro(nome, T)                                                                              \
  T* nome() const { return static_cast<T*>(Registro(i_##nome)); }                                                      \
  void Set##nome(std::unique_ptr<T> v) { DefineValor(i_##nome, std::unique_ptr<TRemotable>(std::move(v))); }           \
  EIS_SOAP_PRESENTE(nome)
#define EIS_SOAP_ACESSO_Lista(nome, T)                                                                                 \
  qsizetype nome##_Length() const { return qsizetype(Lista(i_##nome).size()); }                                        \
  T::Item* nome(qsizetype i) const { return static_cast<T::Item*>(Lista(i_##nome)[size_t(i)].get()); }                 \
  void Set##nome(std::vector<std::unique_ptr<T::Item>> v) { DefineLista(i_##nome, std::move(v)); }                     \
  EIS_SOAP_PRESENTE(nome)

// Declares record Nome deriving from Base with the fields of the table CAMPOS.
#define EIS_SOAP_REGISTRO(Nome, Base, CAMPOS)                                                                          \
  class Nome : public Base                                                                                             \
  {                                                                                                                    \
  public:                                                                                                              \
    static const TClasseSoap& ClasseSoap();                                                                            \
    Nome() : Base(ClasseSoap()) {}                                                                                     \
    enum : int { iAntes_##Nome = Base::iFimCampos - 1, CAMPOS(EIS_SOAP_INDICE) iFimCampos };                           \
    CAMPOS(EIS_SOAP_ACESSO)                                                                                            \
  protected:                                                                                                           \
    explicit Nome(const TClasseSoap& c) : Base(c) {}                                                                   \
  };

// Declares a fault record: as a record, thrown as its own class.
#define EIS_SOAP_EXCECAO(Nome, CAMPOS)                                                                                 \
  class Nome : public ERemotableException                                                                              \
  {                                                                                                                    \
  public:                                                                                                              \
    static const TClasseSoap& ClasseSoap();                                                                            \
    Nome() : ERemotableException(ClasseSoap()) {}                                                                      \
    enum : int { iAntes_##Nome = ERemotableException::iFimCampos - 1, CAMPOS(EIS_SOAP_INDICE) iFimCampos };            \
    CAMPOS(EIS_SOAP_ACESSO)                                                                                            \
    [[noreturn]] void Lanca() const override { throw *this; }                                                          \
  };

// A list type: Nome holds items of the record Item.
#define EIS_SOAP_LISTA(Nome, TipoItem)                                                                                 \
  struct Nome                                                                                                          \
  {                                                                                                                    \
    using Item = TipoItem;                                                                                             \
    static const TListaSoapInfo& Info();                                                                               \
  };

// ---- in the binding's .cpp: the descriptors
#define EIS_SOAP_DESCRITOR(K, nome, flags, T)                                                                          \
  TCampoSoap{#nome,                                                                                                    \
             TTipoCampoSoap::K,                                                                                        \
             flags,                                                                                                    \
             &SoapDetalhe::TiposCampo<T>::Classe,                                                                      \
             &SoapDetalhe::TiposCampo<T>::Lista,                                                                       \
             &SoapDetalhe::TiposCampo<T>::Enum},
#define EIS_SOAP_DEFINE(Nome, Base, CAMPOS, iOpcoes)                                                                   \
  const TClasseSoap& Nome::ClasseSoap()                                                                                \
  {                                                                                                                    \
    static const TCampoSoap campos[] = {CAMPOS(EIS_SOAP_DESCRITOR) TCampoSoap{}};                                      \
    static const TClasseSoap classe{#Nome,                                                                             \
                                    &SoapDetalhe::ClasseBase<Base>,                                                    \
                                    std::span<const TCampoSoap>(campos, std::size(campos) - 1),                        \
                                    []() -> std::unique_ptr<TRemotable> { return std::make_unique<Nome>(); },          \
                                    iOpcoes,                                                                           \
                                    std::is_base_of_v<ERemotableException, Nome>};                                     \
    return classe;                                                                                                     \
  }
#define EIS_SOAP_DEFINE_LISTA(Nome)                                                                                    \
  const TListaSoapInfo& Nome::Info()                                                                                   \
  {                                                                                                                    \
    static const TListaSoapInfo info{#Nome, [] { return &Nome::Item::ClasseSoap(); }};                                 \
    return info;                                                                                                       \
  }
