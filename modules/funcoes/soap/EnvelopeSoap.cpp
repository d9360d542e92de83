/*
 * Turns a call on a registered SOAP interface into an XML envelope, posts it and turns the answer
 * back into values. The client's call builds the envelope with the writer, sends it over HTTP,
 * then hands the body to the reader, which returns the result or throws the fault it finds. Both
 * directions walk the same field descriptions and take element names and namespaces from the
 * registry, so registration must come before a client is built. Reader and writer each keep one
 * stream cursor that their recursive methods share, so every step must leave it where the next one
 * expects.
 */
#include "modules/funcoes/soap/EnvelopeSoap.h"

#include "app/RequisicaoREST.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString sNsEnvelope = QString::fromLatin1(NsEnvelopeSoap11);
const QString sNsXsi = QString::fromLatin1(NsXsi);

// Raises, under the fault code Client, the errors found on this side: a call or value that doesn't
// match its declaration. Malformed XML goes through TLeitor::Falha and a different exception type.
[[noreturn]] void FalhaCliente(const QString& sTexto) { throw ERemotableException(QStringLiteral("Client"), sTexto); }

// An undeclared name throws here, so callers may use the returned reference without a check.
const TOperacaoSoap& OperacaoDe(const TInterfaceRegistrada& interface, const QString& sOperacao)
{
  const TOperacaoSoap* op = interface.pDescricao->Operacao(sOperacao);
  if (!op)
    FalhaCliente(QStringLiteral("Operação %1 não declarada na interface %2.")
                     .arg(sOperacao, QLatin1String(interface.pDescricao->sNome)));
  return *op;
}

// The name registered for the wire wins over the one used in the program. The wrapper element and
// the SOAPAction header both come from here, which keeps them in agreement.
QString NomeExterno(const TInterfaceRegistrada& interface, const QString& sOperacao)
{
  const TInfoMetodo* m = interface.Metodo(sOperacao);
  return m && !m->sNomeExterno.isEmpty() ? m->sNomeExterno : sOperacao;
}

QString TextoDataHora(const QDateTime& dt)
{
  // Qt writes no offset for a plain local time, so the value is first converted to a fixed offset:
  // 08:30 local at -10800 seconds ends in T08:30:00.000-03:00. A UTC value already gets its Z.
  if (!dt.isValid())
    return QString();
  // xs:dateTime with the offset written out.
  return dt.timeSpec() == Qt::LocalTime ? dt.toOffsetFromUtc(dt.offsetFromUtc()).toString(Qt::ISODateWithMs)
                                        : dt.toString(Qt::ISODateWithMs);
}

// ---------------------------------------------------------------- writing

class TEscritor
{
public:
  TEscritor(const TRegistroSoap& registro, QByteArray& baSaida) : reg(registro), w(&baSaida) {}

  const TRegistroSoap& reg;
  QXmlStreamWriter w;

  // Must directly follow writeStartElement, because the stream accepts attributes only before the
  // element has content.
  void Nulo() { w.writeAttribute(sNsXsi, QStringLiteral("nil"), QStringLiteral("true")); }

  // The record as element sNome of namespace sNs, its fields inside.
  void Registro(const QString& sNs, const QString& sNome, const TRemotable* r, bool bAnulavel)
  {
    // A null record becomes an empty element marked nil when bAnulavel is set; otherwise nothing
    // is written and the element is missing from the message.
    if (!r) {
      if (bAnulavel) {
        w.writeStartElement(sNs, sNome);
        Nulo();
        w.writeEndElement();
      }
      return;
    }
    w.writeStartElement(sNs, sNome);
    Campos(*r);
    w.writeEndElement();
  }

  // Writes the fields in the order the class declares them. Nested records and list items go back
  // through Registro, so the depth of the XML follows the depth of the objects.
  void Campos(const TRemotable& r)
  {
    const TClasseSoap& classe = r.ClasseSoapInstancia();
    const QString sNsTipo = reg.Classe(classe).sNamespace;
    for (int i = 0; i < classe.NumeroCampos(); ++i) {
      const TCampoSoap& campo = classe.Campo(i);
      // Only an optional field can be left out. A required one goes on to the switch even when
      // unset and gets that type's fallback.
      if ((campo.iFlags & cfOpcional) && !r.Presente(i))
        continue;
      const QString sPropriedade = QString::fromLatin1(campo.sNome);
      const QString sElemento = reg.NomeElemento(classe, sPropriedade);
      // An empty namespace writes the element unqualified; the others take the namespace
      // registered for the record's class, not that of the enclosing element.
      const QString sNs = (campo.iFlags & cfNaoQualificado) ? QString() : sNsTipo;
      const TValorSoap& v = r.Valor(i);
      switch (campo.Tipo) {
      case TTipoCampoSoap::Texto:
        // When the variant holds no string the element is still written, empty; the integer types
        // do the same with 0.
        w.writeTextElement(sNs, sElemento, std::get_if<QString>(&v) ? std::get<QString>(v) : QString());
        break;
      case TTipoCampoSoap::Int32:
      case TTipoCampoSoap::Int64:
      case TTipoCampoSoap::Int8:
        w.writeTextElement(sNs, sElemento, QString::number(std::get_if<qint64>(&v) ? std::get<qint64>(v) : 0));
        break;
      case TTipoCampoSoap::DataHora: {
        const QDateTime* dt = std::get_if<QDateTime>(&v);
        // There is no neutral date to fall back on, so an unset or invalid one is sent as nil.
        if (!dt || !dt->isValid()) {
          w.writeStartElement(sNs, sElemento);
          Nulo();
          w.writeEndElement();
        } else
          w.writeTextElement(sNs, sElemento, TextoDataHora(*dt));
        break;
      }
      case TTipoCampoSoap::Enum: {
        const TEnumSoap* e = campo.fEnum();
        // An enumeration is stored as its position in Nomes and sent as the name. Unset counts as
        // 0, the first name; with three names, 0 to 2 pass and 3 throws before the array is
        // indexed.
        const qint64 iOrdinal = std::get_if<qint64>(&v) ? std::get<qint64>(v) : 0;
        if (iOrdinal < 0 || iOrdinal >= qint64(e->Nomes.size()))
          FalhaCliente(QStringLiteral("Valor %1 fora da enumeração %2.").arg(iOrdinal).arg(QLatin1String(e->sNome)));
        w.writeTextElement(sNs, sElemento, QLatin1String(e->Nomes[size_t(iOrdinal)]));
        break;
      }
      case TTipoCampoSoap::Registro: {
        const auto* p = std::get_if<std::unique_ptr<TRemotable>>(&v);
        const TRemotable* pr = p ? p->get() : nullptr;
        // A required record is always written; nil when unset.
        Registro(sNs, sElemento, pr, (campo.iFlags & cfAnulavel) || !(campo.iFlags & cfOpcional));
        break;
      }
      case TTipoCampoSoap::Lista: {
        const auto* l = std::get_if<TListaRegistros>(&v);
        // The item name picks the list's shape. With one, a wrapper element holds the items and is
        // written even for an empty list. Without one, the field's own element is repeated per
        // item, so an empty list leaves no trace.
        const QString sItem = reg.NomeItem(classe, sPropriedade);
        if (!sItem.isEmpty())
          w.writeStartElement(sNs, sElemento);
        if (l)
          for (const auto& item : *l)
            Registro(sNs, sItem.isEmpty() ? sElemento : sItem, item.get(), true);
        if (!sItem.isEmpty())
          w.writeEndElement();
        break;
      }
      }
    }
  }
};

// ---------------------------------------------------------------- reading

class TLeitor
{
public:
  TLeitor(const TRegistroSoap& registro, const QByteArray& ba) : reg(registro), r(ba) {}

  const TRegistroSoap& reg;
  // The shared cursor. Methods that read an element start with it on the start tag and leave it on
  // the matching end tag; loops over ProximoFilho depend on that.
  QXmlStreamReader r;

  bool Nulo() const
  {
    // Both spellings of a true XML boolean are accepted.
    const QStringView s = r.attributes().value(sNsXsi, QStringLiteral("nil"));
    return s == u"true" || s == u"1";
  }

  // Moves to the next child element of the current one; false at its end.
  bool ProximoFilho()
  {
    // Text and comments between children are passed over. The previous child must have been read
    // or skipped to its end, or this would step into its children and take them for siblings.
    while (r.readNext() != QXmlStreamReader::Invalid) {
      if (r.isStartElement())
        return true;
      // False also comes back on a parse error, so callers check hasError after their loop to tell
      // a finished element from a broken document.
      if (r.isEndElement() || r.atEnd())
        return false;
    }
    return false;
  }

  QString TextoElemento()
  {
    // A child element inside the text is treated as an error rather than being merged or ignored.
    const QString s = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (r.hasError())
      Falha();
    return s;
  }

  // The 0 fills the place where Invoca passes the HTTP status, as the failure lies in the content
  // and not in the response code.
  [[noreturn]] void Falha()
  {
    throw ESOAPHTTPException(
        QStringLiteral("Resposta SOAP inválida: %1 (linha %2).").arg(r.errorString()).arg(r.lineNumber()), 0);
  }

  qint64 Inteiro(const QString& s, qint64 iMin, qint64 iMax)
  {
    // The text must be a whole number within the caller's range: for Int8, 127 passes, while 128,
    // an empty text or 1.5 throws instead of being cut down to fit.
    bool bOk = false;
    const qint64 i = s.trimmed().toLongLong(&bOk);
    if (!bOk || i < iMin || i > iMax)
      FalhaCliente(QStringLiteral("Valor inteiro inválido na resposta: [%1].").arg(s));
    return i;
  }

  // The fields of the record from the children of the current element.
  void Campos(TRemotable& alvo)
  {
    // Fields are matched by local name alone, so their order and namespace in the answer don't
    // matter.
    const TClasseSoap& classe = alvo.ClasseSoapInstancia();
    while (ProximoFilho()) {
      const QString sNome = r.name().toString();
      int iCampo = -1;
      for (int i = 0; i < classe.NumeroCampos() && iCampo < 0; ++i)
        if (reg.NomeElemento(classe, QString::fromLatin1(classe.Campo(i).sNome)) == sNome)
          iCampo = i;
      // Unknown elements are skipped whole, so a service may add fields without breaking this
      // reader.
      if (iCampo < 0) {
        r.skipCurrentElement();
        continue;
      }
      const TCampoSoap& campo = classe.Campo(iCampo);
      // True for a list without an item name: each occurrence of the element is then one item and
      // must be appended, not assigned.
      const bool bItemDeLista =
          campo.Tipo == TTipoCampoSoap::Lista && reg.NomeItem(classe, QString::fromLatin1(campo.sNome)).isEmpty();
      // Nil is handled before the switch because the parsers below would reject the empty text of
      // a number or date. A repeated item adds a null entry, a wrapped list becomes an empty list
      // and other fields are cleared.
      if (Nulo()) {
        if (bItemDeLista)
          alvo.AdicionaItem(iCampo, nullptr);
        else
          alvo.DefineValor(iCampo, campo.Tipo == TTipoCampoSoap::Lista ? TValorSoap(TListaRegistros()) : TValorSoap());
        r.skipCurrentElement();
        continue;
      }
      // Each case has to consume the element to its end tag before the loop asks for the next
      // child.
      switch (campo.Tipo) {
      case TTipoCampoSoap::Texto: alvo.DefineValor(iCampo, TextoElemento()); break;
      case TTipoCampoSoap::Int32: alvo.DefineValor(iCampo, Inteiro(TextoElemento(), INT32_MIN, INT32_MAX)); break;
      case TTipoCampoSoap::Int64: alvo.DefineValor(iCampo, Inteiro(TextoElemento(), INT64_MIN, INT64_MAX)); break;
      case TTipoCampoSoap::Int8: alvo.DefineValor(iCampo, Inteiro(TextoElemento(), INT8_MIN, INT8_MAX)); break;
      case TTipoCampoSoap::DataHora: {
        const QString s = TextoElemento().trimmed();
        const QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dt.isValid())
          FalhaCliente(QStringLiteral("Data e hora inválida na resposta: [%1].").arg(s));
        alvo.DefineValor(iCampo, dt);
        break;
      }
      case TTipoCampoSoap::Enum: {
        const QString s = TextoElemento().trimmed();
        const TEnumSoap* e = campo.fEnum();
        qint64 iOrdinal = -1;
        // The reverse of the writer's lookup: the name must match exactly, case included, and its
        // position is what gets stored. -1 marks no match.
        for (size_t i = 0; i < e->Nomes.size(); ++i)
          if (s == QLatin1String(e->Nomes[i]))
            iOrdinal = qint64(i);
        if (iOrdinal < 0)
          FalhaCliente(QStringLiteral("Valor [%1] fora da enumeração %2.").arg(s, QLatin1String(e->sNome)));
        alvo.DefineValor(iCampo, iOrdinal);
        break;
      }
      case TTipoCampoSoap::Registro: alvo.DefineValor(iCampo, NovoRegistro(*campo.fClasse())); break;
      case TTipoCampoSoap::Lista: {
        const TClasseSoap& item = *campo.fClasse();
        if (bItemDeLista) {
          alvo.AdicionaItem(iCampo, NovoRegistro(item));
        } else {
          // The empty list is set first, so a wrapper without children reads as an empty list and
          // not as an unset field.
          alvo.DefineValor(iCampo, TListaRegistros());
          // Any child counts as an item, whatever its name. A nil item is skipped to its end and
          // kept as a null entry, which preserves positions.
          while (ProximoFilho())
            alvo.AdicionaItem(iCampo, Nulo() ? (r.skipCurrentElement(), nullptr) : NovoRegistro(item));
        }
        break;
      }
      }
    }
    if (r.hasError())
      Falha();
  }

  // A record of the class read from the current element.
  std::unique_ptr<TRemotable> NovoRegistro(const TClasseSoap& classe)
  {
    // The class's factory makes the object and Campos fills it, calling back here for nested
    // records. The unique_ptr frees a half-read record if a field throws.
    std::unique_ptr<TRemotable> p = classe.fCria();
    Campos(*p);
    return p;
  }

  // Positions on the first element of the body; throws the fault it holds.
  void Corpo()
  {
    // From the start of the document the first child is the root element, which must be the SOAP
    // 1.1 Envelope.
    if (!ProximoFilho() || r.name() != u"Envelope" || r.namespaceUri() != sNsEnvelope)
      Falha();
    // Siblings ahead of the body, such as a Header, are skipped. Running out of them without a
    // Body is an error, and so is an empty Body.
    while (ProximoFilho()) {
      if (r.name() == u"Body" && r.namespaceUri() == sNsEnvelope) {
        if (!ProximoFilho())
          Falha();
        if (r.name() == u"Fault" && r.namespaceUri() == sNsEnvelope)
          LancaFalha();
        return;
      }
      r.skipCurrentElement();
    }
    Falha();
  }

  [[noreturn]] void LancaFalha()
  {
    QString sCodigo, sTexto;
    std::unique_ptr<TRemotable> pDetalhe;
    // Code, text and detail are only collected here and used after the loop, so their order in the
    // fault doesn't matter.
    while (ProximoFilho()) {
      if (r.name() == u"faultcode")
        sCodigo = TextoElemento().trimmed();
      else if (r.name() == u"faultstring")
        sTexto = TextoElemento();
      else if (r.name() == u"detail") {
        while (ProximoFilho()) {
          // The first detail element whose namespace and name belong to a registered exception
          // class is kept; later ones and unknown ones are skipped.
          const TClasseSoap* c =
              pDetalhe ? nullptr : reg.ClasseExcecao(r.namespaceUri().toString(), r.name().toString());
          if (c)
            pDetalhe = NovoRegistro(*c);
          else
            r.skipCurrentElement();
        }
      } else
        r.skipCurrentElement();
    }
    if (r.hasError())
      Falha();
    // Code and text are set before the typed exception is raised. Without a recognised detail, the
    // plain exception below carries them instead.
    if (auto* e = dynamic_cast<ERemotableException*>(pDetalhe.get())) {
      e->DefineFalha(sCodigo, sTexto);
      e->Lanca();
    }
    throw ERemotableException(sCodigo, sTexto);
  }
};

// Both flags are needed. Document style without literal still gets an operation wrapper, but with
// qualified parameters and no type attributes.
bool LiteralDocumento(const TInterfaceRegistrada& interface)
{
  return (interface.iOpcoes & ioDocument) && (interface.iOpcoes & ioLiteral);
}

} // namespace

QByteArray MontaEnvelopeSoap(const TRegistroSoap& registro, const TInterfaceRegistrada& interface,
                             const QString& sOperacao, const std::vector<TArgumentoSoap>& lArgumentos)
{
  const TOperacaoSoap& op = OperacaoDe(interface, sOperacao);
  // Checked up front because the loops below index op.Parametros by argument position.
  if (op.Parametros.size() != lArgumentos.size())
    FalhaCliente(QStringLiteral("A operação %1 recebe %2 parâmetros.").arg(sOperacao).arg(op.Parametros.size()));
  // May be null: registered method details are optional, and the uses below fall back to defaults.
  const TInfoMetodo* pMetodo = interface.Metodo(sOperacao);

  QByteArray ba;
  // The writer fills ba directly, so ba is a complete document only after writeEndDocument.
  TEscritor e(registro, ba);
  QXmlStreamWriter& w = e.w;
  w.writeStartDocument();
  // Written before any element is open, these declarations attach to Envelope and fix the prefixes
  // used further down.
  w.writeNamespace(sNsEnvelope, QStringLiteral("SOAP-ENV"));
  w.writeNamespace(QString::fromLatin1(NsXsd), QStringLiteral("xsd"));
  w.writeNamespace(sNsXsi, QStringLiteral("xsi"));
  w.writeStartElement(sNsEnvelope, QStringLiteral("Envelope"));
  w.writeStartElement(sNsEnvelope, QStringLiteral("Body"));

  const bool bDocumento = interface.iOpcoes & ioDocument;
  if (LiteralDocumento(interface)) {
    // Each parameter record stands for its whole message.
    for (size_t i = 0; i < lArgumentos.size(); ++i) {
      // Registro would silently write nothing for a null record here and leave the Body without
      // its message, so the call is refused first.
      const auto* pp = std::get_if<const TRemotable*>(&lArgumentos[i]);
      if (!pp || !*pp)
        FalhaCliente(QStringLiteral("A operação %1 espera o registro %2.")
                         .arg(sOperacao, QLatin1String(op.Parametros[i].sNome)));
      const TTipoRegistrado& tipo = registro.Classe((*pp)->ClasseSoapInstancia());
      e.Registro(tipo.sNamespace, tipo.sNomeXml, *pp, false);
    }
  } else {
    w.writeStartElement(interface.sNamespace, NomeExterno(interface, sOperacao));
    // Remote-procedure style announces the SOAP encoding on the wrapper and, further down, an
    // xsi:type on simple parameters; document style has neither.
    if (!bDocumento)
      w.writeAttribute(sNsEnvelope, QStringLiteral("encodingStyle"), QString::fromLatin1(NsCodificacaoSoap11));
    for (size_t i = 0; i < lArgumentos.size(); ++i) {
      const QString sNome = QString::fromLatin1(op.Parametros[i].sNome);
      const TInfoParametro* pInfo = pMetodo ? pMetodo->Parametro(sNome) : nullptr;
      // Document parameters are qualified (their own namespace, else the operation's); the
      // remote-procedure ones are not.
      const QString sNs =
          !bDocumento ? QString() : (pInfo && !pInfo->sNamespace.isEmpty() ? pInfo->sNamespace : interface.sNamespace);
      const bool bAnulavel = pInfo && (pInfo->iFlags & cfAnulavel);
      // The argument's own C++ type picks the branch at compile time; the operation's declared
      // parameter type is not consulted.
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, qint32>) {
              w.writeStartElement(sNs, sNome);
              if (!bDocumento)
                w.writeAttribute(sNsXsi, QStringLiteral("type"),
                                 std::is_same_v<T, QString> ? QStringLiteral("xsd:string") : QStringLiteral("xsd:int"));
              if constexpr (std::is_same_v<T, QString>)
                w.writeCharacters(v);
              else
                w.writeCharacters(QString::number(v));
              w.writeEndElement();
            } else if constexpr (std::is_same_v<T, const TRemotable*>) {
              // A null record is left out unless the parameter is registered as nullable, in which
              // case it is sent as nil.
              e.Registro(sNs, sNome, v, bAnulavel);
            } else {
              // A list parameter has no wrapper: two items give two elements with the parameter's
              // name, a null item is sent as nil, and a null or empty list writes nothing.
              if (v)
                for (const auto& item : *v)
                  e.Registro(sNs, sNome, item.get(), true);
            }
          },
          lArgumentos[i]);
    }
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndDocument();
  return ba;
}

TValorSoap LeRespostaSoap(const TRegistroSoap& registro, const TInterfaceRegistrada& interface,
                          const QString& sOperacao, const QByteArray& baResposta)
{
  const TOperacaoSoap& op = OperacaoDe(interface, sOperacao);
  TLeitor l(registro, baResposta);
  // A fault leaves as an exception from here, so the code below deals only with a normal answer
  // and starts on the body's first element.
  l.Corpo();
  const TParametroOperacao& res = op.Resultado;

  if (!LiteralDocumento(interface)) {
    // The answer's wrapper holds the result element.
    const TInfoMetodo* m = interface.Metodo(sOperacao);
    // The result element is looked for under its registered name, or "return" when none was
    // registered.
    const QString sRetorno = m && !m->sNomeRetorno.isEmpty() ? m->sNomeRetorno : QStringLiteral("return");
    while (l.ProximoFilho()) {
      if (l.r.name() != sRetorno) {
        l.r.skipCurrentElement();
        continue;
      }
      // A nil result gives an empty value, the same as an answer that lacks the result element.
      if (l.Nulo())
        return {};
      switch (res.Tipo) {
      case TTipoParametroSoap::Texto: return l.TextoElemento();
      case TTipoParametroSoap::Int32: return l.Inteiro(l.TextoElemento(), INT32_MIN, INT32_MAX);
      case TTipoParametroSoap::Registro: return l.NovoRegistro(*res.fClasse());
      case TTipoParametroSoap::Lista: {
        TListaRegistros lista;
        while (l.ProximoFilho())
          lista.push_back(l.NovoRegistro(*res.fClasse()));
        return lista;
      }
      }
    }
    // The loop also ends on broken XML, which must not pass for an answer without a result.
    if (l.r.hasError())
      l.Falha();
    return {};
  }

  // Literal document: the body's element is the result itself.
  if (res.Tipo == TTipoParametroSoap::Lista) {
    // The children of the body's element are the items themselves, with no result element between.
    TListaRegistros lista;
    while (l.ProximoFilho())
      lista.push_back(l.NovoRegistro(*res.fClasse()));
    if (l.r.hasError())
      l.Falha();
    return lista;
  }
  if (res.Tipo != TTipoParametroSoap::Registro)
    return l.TextoElemento();
  return l.NovoRegistro(*res.fClasse());
}

TClienteSoap::TClienteSoap(const TRegistroSoap& registro, const QString& sInterface, QString sUrl)
    : pPvRegistro(&registro), pPvInterface(registro.Interface(sInterface)), sPvUrl(std::move(sUrl))
{
  // Failing at construction lets Invoca use the interface without a null check. The registry is
  // kept by pointer, so it must outlive the client.
  if (!pPvInterface)
    throw std::invalid_argument(QStringLiteral("Interface SOAP não registrada: %1").arg(sInterface).toStdString());
}

void TClienteSoap::DefineCredenciais(const QString& sUsuario, const QString& sSenha)
{
  // Builds the whole header value once: user u with password p gives "Basic dTpw", the Base64 of
  // u:p. From then on Invoca insists on https.
  baPvAutorizacao = "Basic " + (sUsuario + u':' + sSenha).toUtf8().toBase64();
}

TValorSoap TClienteSoap::Invoca(const QString& sOperacao, const std::vector<TArgumentoSoap>& lArgumentos) const
{
  const QUrl url(sPvUrl);
  // Messages name the address without any login it may carry.
  const QString sEndereco = url.toString(QUrl::RemoveUserInfo);
  // Base64 hides nothing, so this test comes before any connection is made. The final false tells
  // the caller that the request was not sent.
  if (!baPvAutorizacao.isEmpty() && url.scheme() != u"https")
    throw ESOAPHTTPException(QStringLiteral("O serviço [%1] exige conta: o endereço deve ser https.").arg(sEndereco), 0,
                             false);
  const QByteArray baEnvelope = MontaEnvelopeSoap(*pPvRegistro, *pPvInterface, sOperacao, lArgumentos);
  // The SOAPAction value goes out inside double quotes, as SOAP 1.1 expects.
  const QByteArray baAcao = '"' + pPvInterface->Acao(NomeExterno(*pPvInterface, sOperacao)).toUtf8() + '"';
  QList<QPair<QByteArray, QByteArray>> lCabecalhos = {{"Content-Type", "text/xml; charset=utf-8"},
                                                      {"SOAPAction", baAcao}};
  if (!baPvAutorizacao.isEmpty())
    lCabecalhos.append({"Authorization", baPvAutorizacao});
  TRespostaHTTP resposta;
  try {
    TCustomIdHTTP http;
    resposta = http.Executa("POST", url, lCabecalhos, baEnvelope);
  } catch (const EErroREST& e) {
    // Transport errors become SOAP ones with status 0, keeping the flag that says whether the
    // request had gone out, which matters when deciding to repeat a call.
    throw ESOAPHTTPException(e.Mensagem, 0, e.PedidoEnviado);
  }
  // A fault comes with status 500 and its envelope.
  const bool bXml = resposta.baTipoConteudo.contains("xml");
  // Status 500 with XML passes, so the reader can throw the fault inside. A 200 carrying HTML, or
  // a 404 of any type, stops here with its status.
  if ((resposta.iStatus != 200 && resposta.iStatus != 500) || !bXml)
    throw ESOAPHTTPException(
        QStringLiteral("O serviço [%1] respondeu HTTP %2 sem envelope SOAP.").arg(sEndereco).arg(resposta.iStatus),
        resposta.iStatus);
  return LeRespostaSoap(*pPvRegistro, *pPvInterface, sOperacao, resposta.baCorpo);
}
