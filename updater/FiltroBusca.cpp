#include "updater/FiltroBusca.h"

#include "updater/FiltrosAtualizacao.h"

#include <algorithm>
#include <stdexcept>

namespace {

TRecusaFiltro Recusa(TCampoFiltro Campo, const QString& sMensagem) { return TRecusaFiltro{Campo, sMensagem}; }

// The period a date field belongs to, as the user is told of it: on the services kind two groups
// are titled "Período de Emissão" (the services page's and the search tab's), and each is named
// for its place; on the other kinds the search tab's is the only one.
QString LugarDoPeriodo(TCampoFiltro Campo, TTipoItens Tipo)
{
  switch (Campo) {
  case TCampoFiltro::DataInicialServicos:
  case TCampoFiltro::DataFinalServicos: return QStringLiteral(" dos Serviços");
  case TCampoFiltro::DataInicial:
  case TCampoFiltro::DataFinal: return Tipo == tiServicos ? QStringLiteral(" da Busca Notas") : QString();
  case TCampoFiltro::Tipo:
  case TCampoFiltro::EmpresaRevenda:
  case TCampoFiltro::Transacoes:
  case TCampoFiltro::Revendas:
  case TCampoFiltro::Numero:
  case TCampoFiltro::Serie:
  case TCampoFiltro::CNPJ: break;
  }
  return QString();
}

// A period of two dates. Optional: none or both; required: both. The end never before the start.
std::optional<TRecusaFiltro> ConferePeriodo(const QDate& dInicial, const QDate& dFinal, TCampoFiltro CampoInicial,
                                            TCampoFiltro CampoFinal, TTipoItens Tipo, bool bObrigatorio)
{
  if (!dInicial.isValid() && !dFinal.isValid() && !bObrigatorio)
    return std::nullopt;
  if (bObrigatorio && (!dInicial.isValid() || !dFinal.isValid()))
    return Recusa(dInicial.isValid() ? CampoFinal : CampoInicial, QStringLiteral("Datas devem ser preenchidas"));
  const QString sLugar = LugarDoPeriodo(CampoInicial, Tipo);
  // A bound typed alone is not dropped: it is told.
  if (!dFinal.isValid())
    return Recusa(CampoFinal, QStringLiteral("Período de Emissão%1 incompleto: informe a data final.").arg(sLugar));
  if (!dInicial.isValid())
    return Recusa(CampoInicial, QStringLiteral("Período de Emissão%1 incompleto: informe a data inicial.").arg(sLugar));
  if (dFinal < dInicial)
    return Recusa(CampoFinal,
                  QStringLiteral("A data final não pode ser anterior à data inicial%1.")
                      .arg(sLugar.isEmpty() ? QString() : QStringLiteral(" no Período de Emissão") + sLugar));
  return std::nullopt;
}

// The dealerships typed, as a set; a refusal when one is no number.
std::optional<TRecusaFiltro> LeRevendas(const QString& sRevendas, QList<int>& lRevendas)
{
  const std::optional<QList<int>> l = ListaRevendas(sRevendas);
  if (!l)
    return Recusa(TCampoFiltro::Revendas, QStringLiteral("Revendas inválidas: ") + sRevendas);
  lRevendas = *l;
  return std::nullopt;
}

template <class T>
QList<T> Conjunto(QList<T> l)
{
  std::sort(l.begin(), l.end());
  l.erase(std::unique(l.begin(), l.end()), l.end());
  return l;
}

// The transactions of the kind's page, as a set.
QStringList Transacoes(const TCamposFiltro& Campos) { return Conjunto(ListaTransacoes(Campos.sTransacoes)); }

// The services page's own fields, in Tab order: its period (optional for a search, required for a
// run without one), then its dealerships, as a set.
struct TPaginaServicos
{
  QDate dInicial, dFinal;
  QList<int> lRevendas;
};

std::optional<TRecusaFiltro> LePaginaServicos(const TCamposFiltro& Campos, bool bPeriodoObrigatorio,
                                              TPaginaServicos& Pagina)
{
  if (std::optional<TRecusaFiltro> r =
          ConferePeriodo(Campos.dInicialServicos, Campos.dFinalServicos, TCampoFiltro::DataInicialServicos,
                         TCampoFiltro::DataFinalServicos, tiServicos, bPeriodoObrigatorio))
    return r;
  if (std::optional<TRecusaFiltro> r = LeRevendas(Campos.sRevendas, Pagina.lRevendas))
    return r;
  Pagina.lRevendas = Conjunto(Pagina.lRevendas);
  Pagina.dInicial = Campos.dInicialServicos;
  Pagina.dFinal = Campos.dFinalServicos;
  return std::nullopt;
}

QString NomeTipo(TTipoItens Tipo)
{
  switch (Tipo) {
  case tiVeiculos: return QStringLiteral("Veículos");
  case tiServicos: return QStringLiteral("Serviços");
  case tiPecas: break;
  }
  return QStringLiteral("Peças");
}

// The field's name as its window shows it.
QString NomeCampo(TCampoFiltro Campo, TTipoItens Tipo)
{
  switch (Campo) {
  case TCampoFiltro::Tipo: return QStringLiteral("Tipo");
  case TCampoFiltro::EmpresaRevenda:
    return Tipo == tiServicos ? QStringLiteral("Empresa") : QStringLiteral("Empresa/Revenda");
  case TCampoFiltro::DataInicialServicos:
  case TCampoFiltro::DataInicial: return QStringLiteral("Data Inicial") + LugarDoPeriodo(Campo, Tipo);
  case TCampoFiltro::DataFinalServicos:
  case TCampoFiltro::DataFinal: return QStringLiteral("Data Final") + LugarDoPeriodo(Campo, Tipo);
  case TCampoFiltro::Transacoes: return QStringLiteral("Transações de Entrada");
  case TCampoFiltro::Revendas: return QStringLiteral("Revendas");
  case TCampoFiltro::Numero: return QStringLiteral("Número");
  case TCampoFiltro::Serie: return QStringLiteral("Série");
  case TCampoFiltro::CNPJ: break;
  }
  return Tipo == tiServicos ? QStringLiteral("CNPJ do cliente") : QStringLiteral("CNPJ do emitente");
}

QString TextoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// The field's value in a filter, written as the field shows it; empty for an empty field.
QString TextoCampo(const TFiltroBusca& f, TCampoFiltro Campo)
{
  switch (Campo) {
  case TCampoFiltro::Tipo: return NomeTipo(f.Tipo);
  case TCampoFiltro::EmpresaRevenda:
    // Services search the signed-in company's dealerships.
    return f.Tipo == tiServicos ? QString::number(f.Empresa) : QStringLiteral("%1.%2").arg(f.Empresa).arg(f.Revenda);
  case TCampoFiltro::Transacoes: return f.lTransacoes.join(QStringLiteral(", "));
  case TCampoFiltro::Revendas: {
    QStringList l;
    for (int i : f.lRevendas)
      l.append(QString::number(i));
    return l.join(u',');
  }
  case TCampoFiltro::Numero: return QString::number(f.iNumero);
  case TCampoFiltro::Serie: return QString::number(f.iSerie);
  case TCampoFiltro::CNPJ:
    if (f.CNPJ)
      return CNPJComMascara(QString::number(*f.CNPJ).rightJustified(14, u'0'));
    return f.CNPJAlfanumerico.isEmpty() ? QString() : CNPJComMascara(f.CNPJAlfanumerico);
  case TCampoFiltro::DataInicial: return TextoData(f.dInicial);
  case TCampoFiltro::DataFinal: return TextoData(f.dFinal);
  case TCampoFiltro::DataInicialServicos: return TextoData(f.dInicialServicos);
  case TCampoFiltro::DataFinalServicos: return TextoData(f.dFinalServicos);
  }
  return QString();
}

} // namespace

TLeituraFiltro<TFiltroBusca> LeFiltroBusca(const TCamposFiltro& Campos, const TConfereRevenda& ConfereRevenda)
{
  TLeituraFiltro<TFiltroBusca> l;
  TFiltroBusca f;
  f.Tipo = Campos.Tipo;
  f.Empresa = Campos.iEmpresaConectada;
  const bool bServicos = Campos.Tipo == tiServicos;
  if (bServicos) {
    TPaginaServicos p;
    if (std::optional<TRecusaFiltro> r = LePaginaServicos(Campos, false, p)) {
      l.Recusa = *r;
      return l;
    }
    f.dInicialServicos = p.dInicial;
    f.dFinalServicos = p.dFinal;
    f.lRevendas = p.lRevendas;
  } else {
    const QString sTexto = Campos.sEmpresaRevenda.trimmed();
    f.Revenda = Campos.iRevendaConectada;
    if (!sTexto.isEmpty()) {
      const std::optional<TEmpresaRevenda> er = EmpresaRevendaDigitada(sTexto);
      if (!er) {
        l.Recusa = Recusa(TCampoFiltro::EmpresaRevenda,
                          QStringLiteral("Empresa/Revenda inválida: %1. Informe a empresa e a revenda separadas por "
                                         "ponto (por exemplo, 1.1).")
                              .arg(sTexto));
        return l;
      }
      if (const QString sErro = ConfereRevenda(er->iEmpresa, er->iRevenda); !sErro.isEmpty()) {
        l.Recusa = Recusa(TCampoFiltro::EmpresaRevenda, sErro);
        return l;
      }
      f.Empresa = er->iEmpresa;
      f.Revenda = er->iRevenda;
    }
  }
  f.lTransacoes = Transacoes(Campos);
  f.iNumero = Campos.iNumero;
  f.iSerie = Campos.iSerie;
  std::optional<TCNPJFiltro> cnpj;
  try {
    cnpj = CNPJFiltro(Campos.sCNPJ);
  } catch (const std::invalid_argument&) {
  }
  // The clients' CNPJ is stored as a number: one with letters is no client's.
  if (!cnpj || (bServicos && !cnpj->Alfanumerico.isEmpty())) {
    l.Recusa = Recusa(TCampoFiltro::CNPJ, NomeCampo(TCampoFiltro::CNPJ, Campos.Tipo) + QStringLiteral(" inválido."));
    return l;
  }
  f.CNPJ = cnpj->Numero;
  f.CNPJAlfanumerico = cnpj->Alfanumerico;
  if (std::optional<TRecusaFiltro> r = ConferePeriodo(Campos.dInicial, Campos.dFinal, TCampoFiltro::DataInicial,
                                                      TCampoFiltro::DataFinal, Campos.Tipo, false)) {
    l.Recusa = *r;
    return l;
  }
  f.dInicial = Campos.dInicial;
  f.dFinal = Campos.dFinal;
  l.Filtro = f;
  return l;
}

TLeituraFiltro<TFiltroServicos> LeFiltroServicos(const TCamposFiltro& Campos)
{
  TLeituraFiltro<TFiltroServicos> l;
  TPaginaServicos p;
  if (std::optional<TRecusaFiltro> r = LePaginaServicos(Campos, true, p)) {
    l.Recusa = *r;
    return l;
  }
  TFiltroServicos f;
  f.Empresa = Campos.iEmpresaConectada;
  f.lRevendas = p.lRevendas;
  f.lTransacoes = Transacoes(Campos);
  f.dInicial = p.dInicial;
  f.dFinal = p.dFinal;
  l.Filtro = f;
  return l;
}

std::optional<TCampoFiltro> PrimeiroCampoDiferente(const TFiltroBusca& a, const TFiltroBusca& b)
{
  if (a == b)
    return std::nullopt;
  for (const TCampoFiltro Campo :
       {TCampoFiltro::Tipo, TCampoFiltro::EmpresaRevenda, TCampoFiltro::DataInicialServicos,
        TCampoFiltro::DataFinalServicos, TCampoFiltro::Transacoes, TCampoFiltro::Revendas, TCampoFiltro::Numero,
        TCampoFiltro::Serie, TCampoFiltro::CNPJ, TCampoFiltro::DataInicial, TCampoFiltro::DataFinal})
    if (TextoCampo(a, Campo) != TextoCampo(b, Campo))
      return Campo;
  // A value of the filter that no field above names (one added later): the first field.
  return TCampoFiltro::Tipo;
}

QString MensagemNotasDeOutraBusca(const TFiltroBusca& Listadas, const TFiltroBusca& Atual)
{
  const TCampoFiltro Campo = PrimeiroCampoDiferente(Listadas, Atual).value_or(TCampoFiltro::Tipo);
  const auto texto = [Campo](const TFiltroBusca& f) {
    const QString s = TextoCampo(f, Campo);
    return s.isEmpty() ? QStringLiteral("em branco") : s;
  };
  return QStringLiteral("As notas listadas foram buscadas com %1 %2, não %3: busque as notas novamente.")
      .arg(NomeCampo(Campo, Listadas.Tipo), texto(Listadas), texto(Atual));
}
