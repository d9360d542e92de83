// Numbering maintenance (GER_NUMERADOR): a counter's next number may not repeat a number the
// numbered table already holds. The numbered table and column come from the row being edited;
// they reach the statement only when the catalogue lists them (an existing table and one of its
// columns), quoted as identifiers.
#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"
#include "db/DataSetProvider.h"

namespace {

// What the numbered table is, as the catalogue tells: whether it exists, and its columns.
struct TTabelaNumerada
{
  bool bExiste = false;
  QStringList lColunas;
  bool Tem(const QString& sColuna) const { return lColunas.contains(sColuna); }
};

} // namespace

void TGeralCadastros::cdsMntNumeradorBeforePost(TClientDataSet* DataSet)
{
  const TAplicacao& apl = *pPvAplicacao;
  const QString sTabela = DataSet->FieldByName(QStringLiteral("TABELA"))->AsString().trimmed().toUpper();
  const QString sNumerador = DataSet->FieldByName(QStringLiteral("NUMERADOR"))->AsString().trimmed().toUpper();

  TTabelaNumerada tabela;
  try {
    if (!sTabela.isEmpty())
      tabela.lColunas = pPvConexao->Servidor()->BuscaColunas(sTabela);
    tabela.bExiste = !tabela.lColunas.isEmpty();
  } catch (const std::exception&) {
    tabela.bExiste = false;
  }
  const bool bTemEmpresa = tabela.Tem(QStringLiteral("EMPRESA"));
  const bool bTemRevenda = tabela.Tem(QStringLiteral("REVENDA"));
  const bool bTemNumerador = tabela.bExiste ? tabela.Tem(sNumerador) : sTabela == u"GER_USUARIO";

  if (bTemNumerador) {
    std::optional<std::vector<QVariant>> linha;
    if (sNumerador == u"NUMERO_CUPOM") {
      linha = pPvServidor->PrimeiraLinha(
          QStringLiteral("select max(FMC.NUMERO_NOTA_FISCAL) from FAT_MOVIMENTO_CAPA FMC, FAT_TIPO_TRANSACAO FTT "
                         "where FMC.EMPRESA = :P1 and FMC.REVENDA = :P2 and FMC.SERIE_NOTA_FISCAL = 'ECF' "
                         "and FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and FTT.TIPO = 'S'"),
          {apl.Empresa(), apl.Revenda()});
    } else {
      const QString sSelect = QStringLiteral("select max(%1) from %2")
                                  .arg(IdentificadorExatoSQL(sNumerador), IdentificadorExatoSQL(sTabela));
      if (bTemEmpresa && bTemRevenda)
        linha = pPvServidor->PrimeiraLinha(sSelect + QStringLiteral(" where EMPRESA = :P1 and REVENDA = :P2"),
                                           {apl.Empresa(), apl.Revenda()});
      else if (bTemEmpresa)
        linha = pPvServidor->PrimeiraLinha(sSelect + QStringLiteral(" where EMPRESA = :P1"), {apl.Empresa()});
      else
        linha = pPvServidor->PrimeiraLinha(sSelect);
    }
    if (linha) {
      const qint64 iMaior = linha->at(0).toLongLong();
      if (iMaior >= DataSet->FieldByName(QStringLiteral("PROXIMO_NUMERO"))->AsLargeInt()) {
        MensagemDlg(QStringLiteral("Número menor que o mínimo [%1] aceitável para esta tabela").arg(iMaior), mtWarning,
                    mbOK);
        throw EOperacaoCancelada();
      }
    }
  }
  LogCadastroBeforePost(DataSet, QStringLiteral("GER_NUMERADOR"), QStringLiteral("EMPRESA;REVENDA;NUMERADOR;TABELA"));
}
