#include "tests/updater/test_AtualizaBase.h"

#include "db/ClientDataSet.h"
#include "updater/BuscaNotas.h"
#include "updater/ExecucaoAtualizacao.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

class AtualizaDiretorio : public AtualizaBase
{
protected:
  AtualizaDiretorio() : execucao(con.Conexao(), geral, funcoes, log)
  {
    execucao.AoProgresso = [this](const QString& sTexto, int iMaximo, int iPosicao) {
      lProgresso.append(u"%1 %2/%3"_qs.arg(sTexto).arg(iPosicao).arg(iMaximo));
    };
    TOpcoesAtualizacao opcoes;
    opcoes.Empresa = opcoes.Revenda = 1;
    execucao.Atualizacao().DefineOpcoes(opcoes);
    NotasDosDocumentos();
  }

  void Copia(const QString& sFixture, const QString& sNome)
  {
    ASSERT_TRUE(QFile::copy(ArquivoFixture(sFixture), pasta.filePath(sNome)));
  }

  QTemporaryDir pasta;
  TExecucaoAtualizacao execucao;
  QStringList lProgresso;
};

TEST_F(AtualizaDiretorio, CadaArquivoPeloSeuNomeReal)
{
  Copia(sDoc16, u"nota.final.xml"_qs); // read as itself, not as "nota.xml"
  Copia(sDoc4, u"outra.XML"_qs);
  Copia(sDoc4, u"ignorada.txt"_qs);
  ASSERT_TRUE(QFile::copy(ArquivoFixture(sDoc4), pasta.filePath(u"nota.xml"_qs + u".bak"_qs)));
  EXPECT_EQ(TExecucaoAtualizacao::ContaArquivosXML(pasta.path()), 2);

  ASSERT_TRUE(execucao.ExecutaDiretorio(pasta.path()));
  EXPECT_TRUE(execucao.Sucesso()) << log.Linhas().join(u'\n').toStdString();
  EXPECT_EQ(log.Linhas(),
            (QStringList{u"47649/E01 - "_qs + sChave16 + u" OK."_qs, u"47605/E01 - "_qs + sChave4 + u" OK."_qs}));
  EXPECT_EQ(lProgresso, (QStringList{u"Atualizando Notas Fiscais 0/2"_qs, u"Atualizando Notas Fiscais 1/2"_qs,
                                     u"Atualizando Notas Fiscais 2/2"_qs, u"Processamento concluído 100/100"_qs}));
  EXPECT_EQ(ItemGravado(47649, 1).at(6), u"1"_qs);
  EXPECT_EQ(ItemGravado(47605, 1).at(6), u"4"_qs);
}

TEST_F(AtualizaDiretorio, ArquivoIlegivelEhUmaLinhaComFalha)
{
  Copia(sDoc16, u"a.xml"_qs);
  // A file that opens but cannot be read (the process's own memory file reads with an error).
  ASSERT_TRUE(QFile::link(u"/proc/self/mem"_qs, pasta.filePath(u"b.xml"_qs)));
  Copia(sDoc4, u"c.xml"_qs);

  ASSERT_TRUE(execucao.ExecutaDiretorio(pasta.path()));
  EXPECT_FALSE(execucao.Sucesso());
  EXPECT_EQ(execucao.ErroResumo(), u"Problemas na atualização das notas. Verificar Log de Execução."_qs);
  ASSERT_EQ(log.Linhas().size(), 3) << log.Linhas().join(u'\n').toStdString();
  EXPECT_EQ(log.Linhas()[1],
            u"           - "_qs + pasta.filePath(u"b.xml"_qs) + u" NOK. Não foi possível ler o arquivo."_qs);
  EXPECT_TRUE(log.Linhas()[2].endsWith(u" OK."_qs)); // the run goes on
}

TEST_F(AtualizaDiretorio, PastaVaziaOuInexistente)
{
  ASSERT_TRUE(execucao.ExecutaDiretorio(pasta.path()));
  EXPECT_TRUE(execucao.Sucesso());
  EXPECT_TRUE(log.Vazio());
  EXPECT_EQ(lProgresso, (QStringList{u"Atualizando Notas Fiscais 0/0"_qs, u"Processamento concluído 100/100"_qs}));

  lProgresso.clear();
  EXPECT_FALSE(execucao.ExecutaDiretorio(pasta.filePath(u"nao-existe"_qs)));
  EXPECT_TRUE(lProgresso.isEmpty());
}

TEST_F(AtualizaDiretorio, NotasArmazenadasDaLinhaAtualAteAUltima)
{
  QSqlQuery q(con.Banco().Conexao());
  ASSERT_TRUE(q.prepare(u"insert into FAT_XMLNFE_RECEBIDO (SEQUENCIA, CHAVE_NFE, NUMERO_NOTA_FISCAL, XML_NOTA)"
                        " values (?, ?, ?, ?)"_qs));
  const QList<std::tuple<int, QString, int, QString>> lDocs{{1, sChave16, 47649, sDoc16}, {2, sChave4, 47605, sDoc4}};
  for (const auto& [iSeq, sChave, iNumero, sDoc] : lDocs) {
    q.addBindValue(iSeq);
    q.addBindValue(sChave);
    q.addBindValue(iNumero);
    q.addBindValue(Documento(sDoc));
    ASSERT_TRUE(q.exec());
  }
  TFiltroBusca filtro;
  filtro.Empresa = filtro.Revenda = 1;
  std::unique_ptr<TClientDataSet> cds = AbreConsulta(con.Conexao(), SQLBuscaNotas(filtro, u"INTERBASE"_qs));
  ASSERT_TRUE(cds);
  ASSERT_EQ(cds->RecordCount(), 2);
  // The popup runs the current row only; "Executar" runs from it to the last.
  ASSERT_TRUE(cds->Locate(u"SEQUENCIA"_qs, 2));
  const int iAtual = cds->RecNo() - 1;
  execucao.ExecutaNotas(*cds, iAtual, iAtual);
  EXPECT_TRUE(execucao.Sucesso());
  EXPECT_EQ(log.Linhas(), QStringList{u"47605/E01 - "_qs + sChave4 + u" OK."_qs});
  EXPECT_EQ(ItemGravado(47649, 1).at(6), QString());

  log.Limpa();
  execucao.ExecutaNotas(*cds, 0, cds->RecordCount() - 1);
  EXPECT_EQ(log.Linhas().size(), 2);
  EXPECT_EQ(ItemGravado(47649, 1).at(6), u"1"_qs);
}

} // namespace
