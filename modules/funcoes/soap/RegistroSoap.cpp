/*
 * Stores SOAP records as indexed values described by static class descriptors, and keeps the
 * registry that gives those descriptors their XML names, namespaces and options. A TRemotable
 * points to its descriptor and holds one value and one presence mark per field, inherited fields
 * first. The registry identifies types and interfaces by the address of their descriptor, so each
 * must be a single long-lived object. Types and interfaces are registered first, their options and
 * names afterwards; name lookups then climb from a class through its bases.
 */
#include "modules/funcoes/soap/RegistroSoap.h"

#include <atomic>

namespace {

// Counts the live records, nested ones included; atomic so that records can be created and
// destroyed in several threads.
std::atomic<int> iInstancias{0};

// A deep copy of a field's value.
TValorSoap CopiaValor(const TValorSoap& v)
{
  // A record is cloned through its own class, so the copy keeps the concrete type. A null pointer
  // stays a null record.
  if (const auto* p = std::get_if<std::unique_ptr<TRemotable>>(&v))
    return *p ? (*p)->Clona() : nullptr;
  // Null items are copied as null, so the positions in the list stay the same.
  if (const auto* l = std::get_if<TListaRegistros>(&v)) {
    TListaRegistros copia;
    copia.reserve(l->size());
    for (const auto& item : *l)
      copia.push_back(item ? item->Clona() : nullptr);
    return copia;
  }
  return std::visit(
      [](const auto& x) -> TValorSoap {
        using T = std::decay_t<decltype(x)>;
        // The lambda is compiled for every alternative, and the two owning ones cannot be copied.
        // They were handled above, so this branch exists for the compiler and is not reached.
        if constexpr (std::is_same_v<T, std::unique_ptr<TRemotable>> || std::is_same_v<T, TListaRegistros>)
          return {};
        else
          return x;
      },
      v);
}

} // namespace

// ---------------------------------------------------------------- class descriptors

int TClasseSoap::NumeroCampos() const
{
  // Counts the whole base chain: a class with four inherited and four own fields answers 8.
  const TClasseSoap* pBase = Base();
  return (pBase ? pBase->NumeroCampos() : 0) + int(CamposProprios.size());
}

// Indexes run from the topmost base down. With four inherited fields, index 3 goes to the base and
// index 5 is the own field 5 - 4 = 1. The index must be below NumeroCampos(); it is not checked
// here.
const TCampoSoap& TClasseSoap::Campo(int i) const
{
  const TClasseSoap* pBase = Base();
  const int iHerdados = pBase ? pBase->NumeroCampos() : 0;
  return i < iHerdados ? pBase->Campo(i) : CamposProprios[size_t(i - iHerdados)];
}

// A class counts as derived from itself. Descriptors are compared by address, not by name.
bool TClasseSoap::DerivaDe(const TClasseSoap& outra) const
{
  for (const TClasseSoap* c = this; c; c = c->Base())
    if (c == &outra)
      return true;
  return false;
}

// ---------------------------------------------------------------- records

TRemotable::TRemotable(const TClasseSoap& classe)
    : pPvClasse(&classe), vPvValores(size_t(classe.NumeroCampos())), vPvPresentes(size_t(classe.NumeroCampos()), false)
{
  // Options add up along the base chain, so a class with 0 of its own still starts with those of
  // its bases. The fields start with default values and marked as not present.
  for (const TClasseSoap* c = &classe; c; c = c->Base())
    SerializationOptions |= c->iOpcoesConstrutor;
  ++iInstancias;
}

// Values are copied deeply, so the two records share only the descriptor. The copy counts as one
// more instance, to match the decrement in the destructor.
TRemotable::TRemotable(const TRemotable& outro)
    : SerializationOptions(outro.SerializationOptions), pPvClasse(outro.pPvClasse), vPvPresentes(outro.vPvPresentes)
{
  vPvValores.reserve(outro.vPvValores.size());
  for (const TValorSoap& v : outro.vPvValores)
    vPvValores.push_back(CopiaValor(v));
  ++iInstancias;
}

TRemotable::~TRemotable()
{
  // Owned records are released here, lists first and single records next, so they have left the
  // count before this record does.
  for (TValorSoap& v : vPvValores)
    if (auto* l = std::get_if<TListaRegistros>(&v))
      l->clear();
  for (TValorSoap& v : vPvValores)
    if (auto* p = std::get_if<std::unique_ptr<TRemotable>>(&v))
      p->reset();
  --iInstancias;
}

int TRemotable::Instancias() { return iInstancias; }

// Creates the object through the descriptor's fCria, so it has the concrete class even when called
// on a base reference; the class therefore needs a creator. Being of the same class, the new
// record has as many slots as this one.
std::unique_ptr<TRemotable> TRemotable::Clona() const
{
  std::unique_ptr<TRemotable> p = pPvClasse->fCria();
  // Replaces the options set by the constructor, as they may have been changed on this record
  // since.
  p->SerializationOptions = SerializationOptions;
  for (size_t i = 0; i < vPvValores.size(); ++i)
    p->vPvValores[i] = CopiaValor(vPvValores[i]);
  p->vPvPresentes = vPvPresentes;
  return p;
}

// Marks the field as present whatever the value, so an empty text or a null record also counts as
// set. The value's type is not compared with the field's.
void TRemotable::DefineValor(int i, TValorSoap v)
{
  vPvValores[size_t(i)] = std::move(v);
  vPvPresentes[size_t(i)] = true;
}

void TRemotable::AdicionaItem(int i, std::unique_ptr<TRemotable> pItem)
{
  TValorSoap& v = vPvValores[size_t(i)];
  // A slot that holds no list yet gets an empty one; any other value in it is discarded. The first
  // call thus creates the list and later ones append.
  if (!std::holds_alternative<TListaRegistros>(v))
    v = TListaRegistros();
  std::get<TListaRegistros>(v).push_back(std::move(pItem));
  vPvPresentes[size_t(i)] = true;
}

// This getter and the ones below answer a default when the slot holds another type. An empty text
// may thus mean unset or really empty; only the presence mark tells them apart.
QString TRemotable::Texto(int i) const
{
  const auto* p = std::get_if<QString>(&Valor(i));
  return p ? *p : QString();
}

// An answer of 0 can be a stored zero or no number at all.
qint64 TRemotable::Inteiro(int i) const
{
  const auto* p = std::get_if<qint64>(&Valor(i));
  return p ? *p : 0;
}

QDateTime TRemotable::DataHora(int i) const
{
  const auto* p = std::get_if<QDateTime>(&Valor(i));
  return p ? *p : QDateTime();
}

// The record keeps ownership: the pointer is valid only while this record lives and the field is
// not replaced.
TRemotable* TRemotable::Registro(int i) const
{
  const auto* p = std::get_if<std::unique_ptr<TRemotable>>(&Valor(i));
  return p ? p->get() : nullptr;
}

const TListaRegistros& TRemotable::Lista(int i) const
{
  // One shared empty list, so that a reference can be returned even when the field holds none.
  static const TListaRegistros vazia;
  const auto* p = std::get_if<TListaRegistros>(&Valor(i));
  return p ? *p : vazia;
}

// The text starts as the class name, so an exception has one even before a fault is filled in.
ERemotableException::ERemotableException(const TClasseSoap& classe) : TRemotable(classe), sPvTexto(classe.sNome) {}

void ERemotableException::DefineFalha(const QString& sCodigo, const QString& sTexto)
{
  FaultCode = sCodigo;
  FaultString = sTexto;
  // An empty fault text leaves the earlier one, at first the class name, in sPvTexto; FaultString
  // still becomes empty.
  if (!sTexto.isEmpty())
    sPvTexto = sTexto.toStdString();
}

namespace {
// Descriptor for faults without a registered class: no fields, marked as an exception. Static
// because each record keeps a pointer to it.
const TClasseSoap& ClasseFalhaGenerica()
{
  static const TClasseSoap classe{"ERemotableException", nullptr, {}, nullptr, 0, true};
  return classe;
}
} // namespace

ERemotableException::ERemotableException(const QString& sCodigo, const QString& sTexto)
    : TRemotable(ClasseFalhaGenerica()), sPvTexto(ClasseFalhaGenerica().sNome)
{
  DefineFalha(sCodigo, sTexto);
}

// ---------------------------------------------------------------- interfaces

const TOperacaoSoap* TDescricaoInterface::Operacao(const QString& sNome) const
{
  for (const TOperacaoSoap& op : Operacoes)
    if (sNome == QLatin1String(op.sNome))
      return &op;
  return nullptr;
}

const TInfoParametro* TInfoMetodo::Parametro(const QString& sNome) const
{
  for (const TInfoParametro& p : Parametros)
    if (p.sNome == sNome)
      return &p;
  return nullptr;
}

// Works on a copy, so the registered pattern stays intact: "acao/%operationName%" with sendSms
// gives "acao/sendSms". A pattern without the placeholder is the same for each operation.
QString TInterfaceRegistrada::Acao(const QString& sOperacao) const
{
  QString s = sAcaoPadrao;
  return s.replace(QStringLiteral("%operationName%"), sOperacao);
}

// Null means that nothing was registered for the operation, not that the interface lacks it;
// Operacao() answers that.
const TInfoMetodo* TInterfaceRegistrada::Metodo(const QString& sOperacao) const
{
  auto it = Metodos.find(sOperacao);
  return it == Metodos.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- registry

TTipoRegistrado& TRegistroSoap::Adiciona(TTipoRegistrado t)
{
  // Registering a type again replaces its entry, as the runtime's registry does.
  for (TTipoRegistrado& r : lPvTipos)
    if (r.pTipo == t.pTipo) {
      // Options and names set earlier survive a new registration. merge() keeps the new entry's
      // value when both have the same key, and has to run before r is overwritten.
      t.iOpcoes |= r.iOpcoes;
      t.NomesExternos.merge(r.NomesExternos);
      t.NomesItens.merge(r.NomesItens);
      return r = std::move(t);
    }
  return lPvTipos.emplace_back(std::move(t));
}

// Without an XML name the class name is used: RegistraClasse(mo::ClasseSoap(), ns) enters "mo".
// Lists and enumerations have no such fallback.
void TRegistroSoap::RegistraClasse(const TClasseSoap& classe, const QString& sNamespace, const QString& sNomeXml)
{
  const QString sNome = QString::fromLatin1(classe.sNome);
  Adiciona({TTipoRegistrado::Registro, &classe, sNome, sNamespace, sNomeXml.isEmpty() ? sNome : sNomeXml, 0, {}, {}});
}

void TRegistroSoap::RegistraLista(const TListaSoapInfo& lista, const QString& sNamespace, const QString& sNomeXml)
{
  Adiciona({TTipoRegistrado::Lista, &lista, QString::fromLatin1(lista.sNome), sNamespace, sNomeXml, 0, {}, {}});
}

void TRegistroSoap::RegistraEnum(const TEnumSoap& e, const QString& sNamespace, const QString& sNomeXml)
{
  Adiciona({TTipoRegistrado::Enumeracao, &e, QString::fromLatin1(e.sNome), sNamespace, sNomeXml, 0, {}, {}});
}

namespace {
// Linear search by address. The cast gives both returns the same pointer type, which the auto*
// result requires.
template <typename V, typename P>
auto* Procura(V& lista, const P* pTipo)
{
  for (auto& r : lista)
    if (r.pTipo == pTipo)
      return &r;
  return static_cast<decltype(&lista.front())>(nullptr);
}
} // namespace

// Takes an untyped address so that it serves classes and lists alike. Bits are only added. An
// unregistered type is a programming error, hence logic_error and not a SOAP fault.
void TRegistroSoap::RegistraOpcoes(const void* pTipo, unsigned iOpcoes)
{
  if (TTipoRegistrado* r = Procura(lPvTipos, pTipo))
    r->iOpcoes |= iOpcoes;
  else
    throw std::logic_error("RegistraOpcoes: tipo não registrado");
}

// The name belongs to this class's entry, and derived classes find it through NomeElemento.
// Setting it again replaces it.
void TRegistroSoap::RegistraNomeExterno(const TClasseSoap& classe, const QString& sPropriedade, const QString& sExterno)
{
  TTipoRegistrado* r = Procura(lPvTipos, static_cast<const void*>(&classe));
  if (!r)
    throw std::logic_error("RegistraNomeExterno: classe não registrada");
  r->NomesExternos[sPropriedade] = sExterno;
}

void TRegistroSoap::RegistraNomeItem(const TClasseSoap& classe, const QString& sPropriedade, const QString& sItem)
{
  TTipoRegistrado* r = Procura(lPvTipos, static_cast<const void*>(&classe));
  if (!r)
    throw std::logic_error("RegistraNomeItem: classe não registrada");
  r->NomesItens[sPropriedade] = sItem;
}

const TTipoRegistrado* TRegistroSoap::Tipo(const void* pTipo) const
{
  for (const TTipoRegistrado& r : lPvTipos)
    if (r.pTipo == pTipo)
      return &r;
  return nullptr;
}

// The strict form of Tipo(): a missing type becomes a "Client" fault that names the class, where
// Tipo() answers null.
const TTipoRegistrado& TRegistroSoap::Classe(const TClasseSoap& classe) const
{
  if (const TTipoRegistrado* r = Tipo(&classe))
    return *r;
  throw ERemotableException(QStringLiteral("Client"),
                            QStringLiteral("Tipo remoto não registrado: %1").arg(QLatin1String(classe.sNome)));
}

QString TRegistroSoap::NomeElemento(const TClasseSoap& classe, const QString& sPropriedade) const
{
  // An external name registered for the class or for the base that declares the property.
  for (const TClasseSoap* c = &classe; c; c = c->Base())
    if (const TTipoRegistrado* r = Tipo(c)) {
      // The nearest class wins. For sendSmsReq and "to_" its own entry has no name, so the search
      // goes on to simpleSendSmsRequest2 and finds "to". Unregistered classes on the way are
      // skipped.
      auto it = r->NomesExternos.find(sPropriedade);
      if (it != r->NomesExternos.end())
        return it->second;
    }
  return sPropriedade;
}

QString TRegistroSoap::NomeItem(const TClasseSoap& classe, const QString& sPropriedade) const
{
  for (const TClasseSoap* c = &classe; c; c = c->Base())
    if (const TTipoRegistrado* r = Tipo(c)) {
      auto it = r->NomesItens.find(sPropriedade);
      if (it != r->NomesItens.end())
        return it->second;
    }
  // Unlike NomeElemento, there is no fallback to the property name: an empty answer tells the
  // caller that no item name was set.
  return QString();
}

const TClasseSoap* TRegistroSoap::ClasseExcecao(const QString& sNamespace, const QString& sNomeXml) const
{
  for (const TTipoRegistrado& r : lPvTipos)
    if (r.Genero == TTipoRegistrado::Registro && r.sNamespace == sNamespace && r.sNomeXml == sNomeXml) {
      // The cast is valid only because Genero was checked first: pTipo may also point to a list or
      // an enumeration. An entry that is no exception does not end the search, as another class
      // may share its namespace and XML name.
      const auto* c = static_cast<const TClasseSoap*>(r.pTipo);
      if (c->bExcecao)
        return c;
    }
  return nullptr;
}

// Shared by the setters below, which therefore throw when RegistraInterface has not run for this
// description.
TInterfaceRegistrada& TRegistroSoap::InterfaceDe(const TDescricaoInterface& d)
{
  for (TInterfaceRegistrada& i : lPvInterfaces)
    if (i.pDescricao == &d)
      return i;
  throw std::logic_error("interface não registrada");
}

void TRegistroSoap::RegistraInterface(const TDescricaoInterface& d, const QString& sNamespace,
                                      const QString& sCodificacao)
{
  for (TInterfaceRegistrada& i : lPvInterfaces)
    if (i.pDescricao == &d) {
      // Registering again changes only the namespace and encoding; the action, options and methods
      // remain.
      i.sNamespace = sNamespace;
      i.sCodificacao = sCodificacao;
      return;
    }
  TInterfaceRegistrada i;
  i.pDescricao = &d;
  i.sNamespace = sNamespace;
  i.sCodificacao = sCodificacao;
  lPvInterfaces.push_back(std::move(i));
}

void TRegistroSoap::RegistraAcaoPadrao(const TDescricaoInterface& d, const QString& sAcao)
{
  InterfaceDe(d).sAcaoPadrao = sAcao;
}

void TRegistroSoap::RegistraOpcoesInvocacao(const TDescricaoInterface& d, unsigned iOpcoes)
{
  InterfaceDe(d).iOpcoes |= iOpcoes;
}

void TRegistroSoap::RegistraMetodo(const TDescricaoInterface& d, const QString& sMetodo, const QString& sNomeExterno,
                                   const QString& sNomeRetorno, unsigned iFlagsRetorno)
{
  // The entry is created on first use, by this method or by RegistraParametro, so the two can be
  // called in either order. Parameters already registered are kept.
  TInfoMetodo& m = InterfaceDe(d).Metodos[sMetodo];
  m.sNomeExterno = sNomeExterno;
  m.sNomeRetorno = sNomeRetorno;
  m.iFlagsRetorno = iFlagsRetorno;
}

void TRegistroSoap::RegistraParametro(const TDescricaoInterface& d, const QString& sMetodo, const QString& sParametro,
                                      unsigned iFlags, const QString& sNamespace)
{
  TInfoMetodo& m = InterfaceDe(d).Metodos[sMetodo];
  // Parameter names stay unique within a method: a repeated one is replaced in its place, a new
  // one goes to the end.
  for (TInfoParametro& p : m.Parametros)
    if (p.sNome == sParametro) {
      p = {sParametro, iFlags, sNamespace};
      return;
    }
  m.Parametros.push_back({sParametro, iFlags, sNamespace});
}

// Searches by name, whereas registration goes by address; should two descriptions have the same
// name, the one registered first is returned.
const TInterfaceRegistrada* TRegistroSoap::Interface(const QString& sNome) const
{
  for (const TInterfaceRegistrada& i : lPvInterfaces)
    if (sNome == QLatin1String(i.pDescricao->sNome))
      return &i;
  return nullptr;
}
