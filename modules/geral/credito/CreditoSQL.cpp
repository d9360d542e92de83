/*
 * Runs the credit statements on a borrowed dataset and builds the SQL conditions they share. In
 * TConsultaSds, Numero and Texto rest on PrimeiraLinha, which like Linhas starts with Abre and
 * closes the dataset after reading. The free functions return text to be joined into a larger
 * statement, whose aliases and parameters must match theirs. LeParcelas and DataDoTexto turn text
 * into values and touch no database.
 */
#include "modules/geral/credito/CreditoSQL.h"

#include "app/Datas.h"
#include "db/SQLDataSet.h"

#include <QRegularExpression>

#include <stdexcept>

// Leaves the dataset open for the caller to read and close. Values are bound after the text is set
// because the parameters come from it.
void TConsultaSds::Abre(const QString& sComando, const QVariantMap& mValores)
{
  sdsPv->Close();
  sdsPv->SetCommandText(sComando);
  for (auto it = mValores.cbegin(); it != mValores.cend(); ++it)
    if (TParam* p = sdsPv->Params().FindParam(it.key()))
      p->SetValue(it.value());
  try {
    sdsPv->Open();
  } catch (...) {
    // A failed opening is closed before the error goes on, so the next statement starts from a
    // closed dataset.
    sdsPv->Close();
    throw;
  }
}

std::optional<std::vector<QVariant>> TConsultaSds::PrimeiraLinha(const QString& sComando, const QVariantMap& mValores)
{
  Abre(sComando, mValores);
  // Stays empty without a row, which lets callers tell "no row" from a row of nulls.
  std::optional<std::vector<QVariant>> linha;
  if (!sdsPv->Eof()) {
    linha.emplace();
    for (int i = 0; i < int(sdsPv->Campos().size()); ++i)
      linha->push_back(sdsPv->Valor(i));
  }
  sdsPv->Close();
  return linha;
}

std::vector<std::vector<QVariant>> TConsultaSds::Linhas(const QString& sComando, const QVariantMap& mValores)
{
  Abre(sComando, mValores);
  std::vector<std::vector<QVariant>> vLinhas;
  const int iCampos = int(sdsPv->Campos().size());
  std::vector<QVariant> vValores;
  sdsPv->LeRestante(vValores);
  sdsPv->Close();
  // The values come in one flat sequence: with 3 columns, 6 values give rows 0-2 and 3-5. The test
  // for zero columns prevents an endless loop, as the step would be 0.
  for (size_t i = 0; iCampos > 0 && i + size_t(iCampos) <= vValores.size(); i += size_t(iCampos))
    vLinhas.emplace_back(vValores.begin() + qsizetype(i), vValores.begin() + qsizetype(i) + iCampos);
  return vLinhas;
}

double TConsultaSds::Numero(const QString& sComando, const QVariantMap& mValores)
{
  const auto linha = PrimeiraLinha(sComando, mValores);
  return linha && !linha->empty() ? linha->front().toDouble() : 0;
}

QString TConsultaSds::Texto(const QString& sComando, const QVariantMap& mValores)
{
  const auto linha = PrimeiraLinha(sComando, mValores);
  return linha && !linha->empty() ? linha->front().toString().trimmed() : QString();
}

QString TListaTipos::Condicao() const
{
  // sSemTipos goes out as it is, so it must already be a condition that fits after a column name.
  if (lTipos.isEmpty())
    return sSemTipos;
  QStringList lLiterais;
  for (const QString& sTipo : lTipos)
    lLiterais << u'\'' + sTipo + u'\'';
  return QStringLiteral("IN (") + lLiterais.join(u',') + u')';
}

// The parameter is Cliente or Grupo according to bGrupo. A caller may pass both to TConsultaSds,
// which skips the name the text lacks.
QString FiltroClienteOuGrupo(const QString& sColuna, bool bGrupo)
{
  if (!bGrupo)
    return sColuna + QStringLiteral(" = :Cliente");
  return sColuna + QStringLiteral(" in (select FCG.CLIENTE from FAT_CLIENTE FCG where FCG.GRUPO_CLIENTE = :Grupo)");
}

QString TituloDeVendaVeiculo(const QString& sTitulo, bool bMesmoCliente, bool bClienteDaNota)
{
  // The bracket stays open so that the optional tests fall inside the exists; the return closes
  // it. sTitulo must not be FMV or CCV, which would hide the outer alias.
  QString s = QStringLiteral("exists (select 1 from FAT_MOVIMENTO_CAPA FMV, CAC_CONTATO CCV"
                             " where FMV.EMPRESA = %1.EMPRESA and FMV.REVENDA = %1.REVENDA"
                             " and FMV.OPERACAO = %1.OPERACAO and CCV.EMPRESA = FMV.EMPRESA"
                             " and CCV.REVENDA = FMV.REVENDA and CCV.CONTATO = FMV.CONTATO and CCV.ORIGEM = 'V'")
                  .arg(sTitulo);
  if (bMesmoCliente)
    s += QStringLiteral(" and CCV.CLIENTE = %1.CLIENTE").arg(sTitulo);
  if (bClienteDaNota)
    s += QStringLiteral(" and FMV.CLIENTE = CCV.CLIENTE");
  return s + u')';
}

QString LinhaDeTituloDeVendaVeiculo(const QString& sLinha)
{
  // sLinha must not be FTV, or the row would be compared with itself.
  return QStringLiteral("exists (select 1 from FIN_TITULO FTV where FTV.EMPRESA = %1.EMPRESA"
                        " and FTV.REVENDA = %1.REVENDA and FTV.TITULO = %1.TITULO and FTV.DUPLICATA = %1.DUPLICATA"
                        " and FTV.CLIENTE = %1.CLIENTE and FTV.TIPO = %1.TIPO and ")
             .arg(sLinha) +
         TituloDeVendaVeiculo(QStringLiteral("FTV")) + u')';
}

std::vector<TParcela> LeParcelas(const QString& pParcelas, bool bLeValor)
{
  static const QRegularExpression reLinhas(QStringLiteral("\r\n|\r|\n"));
  std::vector<TParcela> vParcelas;
  for (const QString& sLinha : pParcelas.split(reLinhas)) {
    if (sLinha.trimmed().isEmpty())
      continue;
    const qsizetype iSeparador = sLinha.indexOf(QStringLiteral("||"));
    TParcela parcela;
    bool bOk = false;
    parcela.iDias = (iSeparador < 0 ? sLinha : sLinha.left(iSeparador)).trimmed().toInt(&bOk);
    // A line without "||" is refused even when its days are a valid number. The first bad line
    // ends the reading, so no partial list comes back.
    if (!bOk || iSeparador < 0)
      throw std::invalid_argument(
          QStringLiteral("'%1' não é um valor inteiro válido.").arg(sLinha.left(iSeparador)).toStdString());
    if (bLeValor) {
      QString sValor = sLinha.mid(iSeparador + 2).trimmed();
      // A comma marks the points as thousands separators: "1.234,56" becomes 1234.56. Without a
      // comma the point is the decimal one, so "1.234" reads as 1.234.
      if (sValor.contains(u',')) {
        sValor.remove(u'.');
        sValor.replace(u',', u'.');
      }
      parcela.dValor = sValor.toDouble(&bOk);
      if (!bOk)
        throw std::invalid_argument(
            QStringLiteral("'%1' não é um valor numérico válido.").arg(sLinha.mid(iSeparador + 2)).toStdString());
    }
    vParcelas.push_back(parcela);
  }
  return vParcelas;
}

QDate DataDoTexto(const QString& sData) { return StrToDateTime(sData).date(); }
