/*
 * Exercises the parts of TdmFuncoesGerais that reach the workstation: attachment folders, customer
 * images, an outside browser and the check boxes of a form. The fixture replaces AbreNoSistema
 * with a function that only records the path in lAbertos, so folders and images are never really
 * opened. Folder parameters written to the database point below a temporary folder. Messages
 * collect in dialogo, and the answer to a question has to be prepared with RespondeMensagem before
 * the call that asks it. The link tests do start a program, a shell script written by Navegador,
 * and follow it through the files it leaves.
 */
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/support/Espera.h"
#include "tests/support/VigiaDaEspera.h"

#include "app/Processo.h"
#include "ui/DBCheckBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>


namespace {

class Estacao : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    // Returning true reports the opening as done. The path is cleaned so that a doubled or
    // trailing slash does not spoil the comparisons.
    Funcoes().AbreNoSistema = [this](const QString& sCaminho) {
      lAbertos << QDir::cleanPath(sCaminho);
      return true;
    };
  }
  // Only builds the path, in the same cleaned form as lAbertos; it creates nothing on disk.
  QString Pasta(const QString& sNome) const { return QDir::cleanPath(dir.path() + u'/' + sNome); }
  // Makes an empty file, as only its name matters. ASSERT_TRUE needs a function returning void,
  // and its failure leaves this function but not the test that called it.
  void Cria(const QString& sArquivo)
  {
    QFile f(sArquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  // A browser for the links: a shell script of the test's folder, with these lines.
  QString Navegador(const QString& sLinhas)
  {
    const QString sNavegador = dir.path() + u"/navegador.sh"_qs;
    QFile f(sNavegador);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((u"#!/bin/sh\n"_qs + sLinhas).toUtf8());
    // A new file has no execute permission, so it is added here. The file is closed when f goes
    // out of scope at the return, before a test runs it; Linux refuses to execute a file still
    // open for writing.
    f.setPermissions(f.permissions() | QFile::ExeOwner);
    return sNavegador;
  }

  // Deleted with its content when the fixture is destroyed, so a program started by a test should
  // have ended by then.
  QTemporaryDir dir;
  QStringList lAbertos;
};

} // namespace

TEST_F(Estacao, PastaDeAnexosDoVeiculo)
{
  TdmFuncoesGerais& f = Funcoes();
  // A blank chassis does nothing, not even read the parameters.
  f.AbrePastaAnexos(1, 1, u"   "_qs);
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());

  // No parameter row, then an empty root.
  f.AbrePastaAnexos(1, 1, u"9BWZZZ377VT004251"_qs);
  // A root made only of blanks counts as not informed, which is why both calls give the same
  // message.
  Executa({u"INSERT INTO VEI_PARAMETRO (EMPRESA, REVENDA, DIR_PASTA_ANEXOS) VALUES (1, 1, '   ')"_qs});
  f.AbrePastaAnexos(1, 1, u"9BWZZZ377VT004251"_qs);
  EXPECT_EQ(Mensagens(), QStringList(2, u"Diretório da pasta de anexos não informada nos parâmetros de veículos."_qs));

  // A root that does not exist.
  dialogo.Mensagens.clear();
  const QString sRaiz = Pasta(u"anexos"_qs);
  Executa({u"UPDATE VEI_PARAMETRO SET DIR_PASTA_ANEXOS = '%1'"_qs.arg(sRaiz)});
  f.AbrePastaAnexos(1, 1, u"9BWZZZ377VT004251"_qs);
  EXPECT_EQ(Mensagens(), QStringList({u"Diretório [%1] não existe."_qs.arg(sRaiz)}));
  EXPECT_EQ(dialogo.Mensagens[0].Tipo, mtInformation);

  // The vehicle's folder exists: opened without a question.
  dialogo.Mensagens.clear();
  // mkpath also creates the root, so from here on the only thing that can be missing is the
  // vehicle's own folder.
  ASSERT_TRUE(QDir().mkpath(sRaiz + u"/9BWZZZ377VT004251"_qs));
  f.AbrePastaAnexos(1, 1, u"9BWZZZ377VT004251"_qs);
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());
  EXPECT_EQ(lAbertos, QStringList({sRaiz + u"/9BWZZZ377VT004251"_qs}));

  // Missing: No creates nothing, Yes creates it and opens it.
  lAbertos.clear();
  // The No is prepared first so that the call finds its answer waiting.
  dialogo.RespondeMensagem(mrNo);
  f.AbrePastaAnexos(1, 1, u"9BD000000000000001"_qs);
  EXPECT_FALSE(QFileInfo::exists(sRaiz + u"/9BD000000000000001"_qs));
  EXPECT_TRUE(lAbertos.isEmpty());
  dialogo.RespondeMensagem(mrYes);
  f.AbrePastaAnexos(1, 1, u"9BD000000000000001"_qs);
  EXPECT_TRUE(QFileInfo(sRaiz + u"/9BD000000000000001"_qs).isDir());
  EXPECT_EQ(lAbertos, QStringList({sRaiz + u"/9BD000000000000001"_qs}));
  // The messages were not cleared between the two calls, so two equal questions are expected, one
  // for each answer.
  EXPECT_EQ(Mensagens(), QStringList(2, u"Pasta de anexos [%1] não existe. Deseja criar?"_qs.arg(
                                            sRaiz + u"/9BD000000000000001"_qs)));
  EXPECT_EQ(dialogo.Mensagens[0].Botoes, mbYes | mbNo);
}

TEST_F(Estacao, CaminhoQueSobeDePastaRecusado)
{
  const QString sRaiz = Pasta(u"anexos"_qs);
  ASSERT_TRUE(QDir().mkpath(sRaiz));
  // Both parameters point to the same root, because arg replaces every %1 in the text.
  Executa({u"INSERT INTO VEI_PARAMETRO (EMPRESA, REVENDA, DIR_PASTA_ANEXOS, DIR_PASTA_DOC_VINCULADO)"
           " VALUES (1, 1, '%1', '%1')"_qs.arg(sRaiz)});
  // Three ways of climbing out: straight up, with a backslash, and down one folder before going
  // up. The last, a/../../fora, comes to ../fora once cleaned, so a look at the first characters
  // alone would miss it.
  for (const QString& sChassi : {u"../fora"_qs, u"..\\fora"_qs, u"a/../../fora"_qs}) {
    dialogo.Mensagens.clear();
    // Yes is kept ready so that, if the call asked to create the folder instead of refusing, the
    // folder would appear and the checks at the end would fail.
    dialogo.RespondeMensagem(mrYes);
    Funcoes().AbrePastaAnexos(1, 1, sChassi);
    ASSERT_EQ(dialogo.Mensagens.size(), 1) << sChassi.toStdString();
    // The message repeats the path as it was given, not its cleaned form.
    EXPECT_EQ(dialogo.Mensagens[0].sMensagem, u"Caminho [%1/%2] inválido."_qs.arg(sRaiz, sChassi));
    EXPECT_EQ(dialogo.Mensagens[0].Tipo, mtError);
  }
  dialogo.Mensagens.clear();
  // This folder's name starts with company and dealership, so the path is 1-1-5/../../../fora. The
  // first ".." only undoes 1-1-5, the second leaves the root and the third leaves the temporary
  // folder. Hence the later check for "fora" beside that folder as well as inside it.
  Funcoes().AbrePastaDocVinculados(1, 1, u"5/../../../fora"_qs);
  EXPECT_EQ(dialogo.Mensagens.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(Pasta(u"fora"_qs)));
  EXPECT_FALSE(QFileInfo::exists(dir.path() + u"/../fora"_qs));
  EXPECT_TRUE(lAbertos.isEmpty());
}

TEST_F(Estacao, PastaDeDocumentosVinculadosDaProposta)
{
  Funcoes().AbrePastaDocVinculados(1, 2, u"4567"_qs);
  EXPECT_EQ(Mensagens(),
            QStringList({u"Diretório da Pasta de Documentos Vinculados não informada nos Parâmetros do Veículo."_qs}));

  dialogo.Mensagens.clear();
  const QString sRaiz = Pasta(u"vinculados"_qs);
  ASSERT_TRUE(QDir().mkpath(sRaiz));
  // The root is stored with a blank on each side; the expected message shows it trimmed.
  Executa(
      {u"INSERT INTO VEI_PARAMETRO (EMPRESA, REVENDA, DIR_PASTA_DOC_VINCULADO) VALUES (1, 2, ' %1 ')"_qs.arg(sRaiz)});
  dialogo.RespondeMensagem(mrYes);
  Funcoes().AbrePastaDocVinculados(1, 2, u"4567"_qs);
  // The folder is named company-dealership-proposal: 1, 2 and 4567 give 1-2-4567.
  EXPECT_EQ(Mensagens(), QStringList({u"Pasta de anexos [%1/1-2-4567] não existe. Deseja criar?"_qs.arg(sRaiz)}));
  EXPECT_EQ(lAbertos, QStringList({sRaiz + u"/1-2-4567"_qs}));
}

TEST_F(Estacao, ImagensDoCliente)
{
  // Incomplete parameters: said, and true.
  EXPECT_TRUE(Funcoes().VisualizaImagemCliente(7, 1));
  EXPECT_EQ(Mensagens(), QStringList({u"Parâmetros de visualização de imagens incorretos."_qs}));

  dialogo.Mensagens.clear();
  const QString sImagens = Pasta(u"imagens"_qs) + u'/';
  ASSERT_TRUE(QDir().mkpath(sImagens));
  // The list of endings has a blank after its first comma. It must be trimmed, or the png file
  // below would not be found.
  Executa({u"INSERT INTO GER_REVENDA (EMPRESA, REVENDA, DIR_IMAGEM_CLIENTE, DIR_IMAGEM_NOTA_FISCAL, "
           "SEPARADOR_IMAGEM, TERMINACAO_IMAGEM) VALUES (1, 1, '%1', '%1', '_', 'jpg, png,bmp')"_qs.arg(sImagens),
           u"INSERT INTO FAT_CLIENTE (CLIENTE, NOME) VALUES (7, 'Maria')"_qs,
           u"INSERT INTO FAT_PESSOA_FISICA (CLIENTE, CPF) VALUES (7, '12345678909')"_qs,
           u"INSERT INTO FAT_CLIENTE (CLIENTE, NOME) VALUES (8, 'Oficina Ltda')"_qs,
           u"INSERT INTO FAT_PESSOA_JURIDICA (CLIENTE, CGC) VALUES (8, '11222333000181')"_qs,
           u"INSERT INTO FAT_CLIENTE (CLIENTE, NOME) VALUES (9, 'Sem documento')"_qs});
  // An image's name is the customer's document filled with zeros to 14 digits, the separator, the
  // image number and an ending. The 11 digits of a CPF get three zeros in front; a CGC already has
  // 14.
  Cria(sImagens + u"00012345678909_1.jpg"_qs);
  Cria(sImagens + u"00012345678909_1.png"_qs);
  Cria(sImagens + u"00012345678909_2.bmp"_qs);
  Cria(sImagens + u"11222333000181_1.bmp"_qs);

  EXPECT_TRUE(Funcoes().VisualizaImagemCliente(7, 1));
  EXPECT_EQ(Funcoes().Cliente, u"00012345678909"_qs);
  // Every ending that has a file is opened, in the order of the list. The bmp belongs to image 2
  // and image 1 was asked for, so it stays closed.
  EXPECT_EQ(lAbertos, QStringList({QDir::cleanPath(sImagens + u"00012345678909_1.jpg"_qs),
                                   QDir::cleanPath(sImagens + u"00012345678909_1.png"_qs)}));
  lAbertos.clear();
  EXPECT_TRUE(Funcoes().VisualizaImagemCliente(8, 1));
  EXPECT_EQ(lAbertos, QStringList({QDir::cleanPath(sImagens + u"11222333000181_1.bmp"_qs)}));

  // Nothing found: false without a message.
  lAbertos.clear();
  EXPECT_FALSE(Funcoes().VisualizaImagemCliente(7, 3));
  EXPECT_FALSE(Funcoes().VisualizaImagemCliente(9, 1));
  // Customer 9 has neither a CPF nor a CGC, so filling an empty document gives fourteen zeros.
  // Cliente holds the document of the latest call, so it has to be read before the next one.
  EXPECT_EQ(Funcoes().Cliente, u"00000000000000"_qs);
  EXPECT_TRUE(lAbertos.isEmpty());
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());
  EXPECT_EQ(Funcoes().separador, u"_"_qs);
}

TEST_F(Estacao, LinkComoUmArgumentoDoNavegador)
{
  // A browser that writes the arguments it was given, one per line, into a file it names when
  // whole.
  const QString sSaida = dir.path() + u"/argumentos.txt"_qs;
  // The script writes under another name and then renames the file, so a file that exists is
  // already complete. "$@" in quotes keeps an argument with blanks on one line.
  const QString sNavegador =
      Navegador(u"for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.parte'\nmv '%1.parte' '%1'\n"_qs.arg(sSaida));
  // The browser runs on its own: its arguments, once it wrote them (within the cap).
  auto argumentos = [&] {
    QFile f(sSaida);
    // If the file does not come in time the list is empty, and the comparison fails instead of the
    // test hanging.
    const bool bEscreveu = QTest::qWaitFor([&] { return f.exists(); }, iEsperaTeste);
    const QStringList l = bEscreveu && f.open(QIODevice::ReadOnly)
                              ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                              : QStringList();
    // Removed after reading, or the next call would find the arguments of the previous one.
    f.remove();
    return l;
  };

  // The link follows "--": the browser reads no option from it.
  const QString sLink = u"https://exemplo.com/pagina?a=1&b=$(touch x); echo 'y' | cat"_qs;
  EXPECT_TRUE(Funcoes().VisualizaLink(sNavegador, sLink));
  EXPECT_EQ(argumentos(), QStringList({u"--"_qs, sLink}));
  // A shell reading the link would have run its $(touch x) and left a file x in the current
  // folder. Its absence, and the link arriving whole, show that it went as one plain argument.
  EXPECT_FALSE(QFileInfo::exists(u"x"_qs));
  // The scheme is accepted in any case, and the link is passed on as written, not in lower case.
  for (const QString& s : {u"HTTP://exemplo.com"_qs, u"file:///srv/manuais/revisao.pdf"_qs}) {
    EXPECT_TRUE(Funcoes().VisualizaLink(sNavegador, s)) << s.toStdString();
    EXPECT_EQ(argumentos(), QStringList({u"--"_qs, s}));
  }

  // The link is cut at 299 characters.
  const QString sLongo = u"https://exemplo.com/"_qs + QString(400, u'a');
  // The link has 20 + 400 = 420 characters, so 279 of the letters remain after the cut.
  EXPECT_TRUE(Funcoes().VisualizaLink(sNavegador, sLongo));
  EXPECT_EQ(argumentos(), QStringList({u"--"_qs, sLongo.left(299)}));

  // Anything but an http, https or file address is not opened, and the user is told.
  for (const QString& s : {u"--user-data-dir=/tmp/x"_qs, u"-incognito"_qs, u"javascript:alert(1)"_qs,
                           u"ftp://exemplo.com/a"_qs, u"exemplo.com"_qs, QString()}) {
    dialogo.Mensagens.clear();
    EXPECT_FALSE(Funcoes().VisualizaLink(sNavegador, s)) << s.toStdString();
    EXPECT_EQ(Mensagens(),
              QStringList({u"Link [%1] não aberto: só são abertos endereços http, https ou file."_qs.arg(s)}));
    // value(0) gives a default when the list is empty, so a missing message fails the check
    // instead of reading past the end.
    EXPECT_EQ(dialogo.Mensagens.value(0).Tipo, mtError);
  }
  // The last accepted call had its file removed by argumentos(), so a file here would mean a
  // refused link reached the browser.
  EXPECT_FALSE(QFileInfo::exists(sSaida));
  dialogo.Mensagens.clear();

  // The link is a good one, so these two fail because of the program: one path does not exist and
  // the other is empty.
  EXPECT_FALSE(Funcoes().VisualizaLink(dir.path() + u"/nao-existe"_qs, sLink));
  EXPECT_FALSE(Funcoes().VisualizaLink(QString(), sLink));
}

// The window waits for the link's browser to end, saying so in the waits' window: a browser that
// ends once that window shows has ended when the call returns; the window's Cancelar leaves the
// browser running with its link (true). The browser writes its id, then runs until the test
// creates its end's file (looked for every 10 ms).
TEST_F(Estacao, LinkEsperaONavegador)
{
  const QString sPid = dir.path() + u"/pid"_qs;
  const QString sFim = dir.path() + u"/fim"_qs;
  const QString sSaiu = dir.path() + u"/saiu"_qs;
  // The id is written under another name and renamed, so a reader never sees half of it. The last
  // file, written after the loop, marks a normal end.
  const QString sNavegador = Navegador(u"echo $$ > '%1.parte'\nmv '%1.parte' '%1'\n"
                                       "while [ ! -e '%2' ]; do sleep 0.01; done\ntouch '%3'\n"_qs.arg(sPid, sFim, sSaiu));
  const auto fCriaFim = [&] {
    QFile fim(sFim);
    EXPECT_TRUE(fim.open(QIODevice::WriteOnly));
  };
  const QStringList lTexto{u"Aguardando o fim do programa navegador.sh\u2026"_qs};
  {
    // The end's file is created only once the waiting window shows, so the browser cannot finish
    // earlier. Finding sSaiu right after the call then proves that the call waited.
    TVigiaDaEspera vigia([&](TfrmEspera&) { fCriaFim(); });
    EXPECT_TRUE(Funcoes().VisualizaLink(sNavegador, u"https://exemplo.com/"_qs));
    EXPECT_TRUE(vigia.Mostrou()) << "nothing waited for the browser";
    EXPECT_EQ(vigia.Textos(), lTexto);
    EXPECT_TRUE(QFileInfo::exists(sSaiu)) << "the call returned before the browser ended";
  }
  // The files of the first run have to go: the end's file would stop the second browser at once,
  // sSaiu would look like its end, and the old id would be taken for the new one.
  QFile::remove(sFim);
  QFile::remove(sSaiu);
  QFile::remove(sPid);
  {
    TVigiaDaEspera vigia(ClicaCancelar);
    EXPECT_TRUE(Funcoes().VisualizaLink(sNavegador, u"https://exemplo.com/"_qs));
    EXPECT_TRUE(vigia.Mostrou()) << "nothing waited for the browser";
    EXPECT_EQ(vigia.Textos(), lTexto);
  }
  QFile Pid(sPid);
  // Cancelar can be clicked before the script has written its id, so the file is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Pid.exists(); }, iEsperaTeste)) << "the browser never started";
  ASSERT_TRUE(Pid.open(QIODevice::ReadOnly));
  const qint64 iPid = Pid.readAll().trimmed().toLongLong();
  EXPECT_TRUE(ProcessoEmExecucao(iPid)) << "the Cancelar ended the browser";
  EXPECT_FALSE(QFileInfo::exists(sSaiu));
  // Without this file the script would loop on after the test. Its end is awaited so that it is
  // gone before the temporary folder is deleted.
  fCriaFim();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !ProcessoEmExecucao(iPid); }, iEsperaTeste));
}

TEST_F(Estacao, CaixasIndeterminadasGanhamOValorDesmarcado)
{
  TClientDataSet cdsEditando, cdsNavegando;
  // Both datasets hold the same record, so the only difference later is that one is being edited
  // and the other is not.
  for (TClientDataSet* cds : {&cdsEditando, &cdsNavegando}) {
    cds->FieldDefs() = {{u"ATIVO"_qs, ftString, 1}, {u"BLOQUEADO"_qs, ftString, 1}, {u"VIP"_qs, ftString, 1}};
    cds->CreateDataSet();
    cds->AppendRecord({QVariant(), u"S"_qs, QVariant()});
    cds->MergeChangeLog();
  }
  // Declared after the datasets, so it is destroyed first, together with the check boxes it owns,
  // while the datasets they point to still exist.
  QWidget form;
  auto caixa = [&](TClientDataSet* cds, const QString& sCampo) {
    auto* chk = new TDBCheckBox(&form);
    chk->ValueChecked = u"S"_qs;
    chk->ValueUnchecked = u"N"_qs;
    chk->SetDataSet(cds);
    chk->SetDataField(sCampo);
    return chk;
  };
  TDBCheckBox* chkAtivo = caixa(&cdsEditando, u"ATIVO"_qs);
  TDBCheckBox* chkBloqueado = caixa(&cdsEditando, u"BLOQUEADO"_qs);
  TDBCheckBox* chkNavegando = caixa(&cdsNavegando, u"ATIVO"_qs);
  // A box without a field shows as indeterminate too. It is on the form so that the adjustment has
  // to pass over it without failing.
  TDBCheckBox* chkSemCampo = caixa(&cdsEditando, QString());
  EXPECT_EQ(chkAtivo->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(chkBloqueado->checkState(), Qt::Checked);
  EXPECT_EQ(chkNavegando->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(chkSemCampo->checkState(), Qt::PartiallyChecked);

  cdsEditando.Edit();
  Funcoes().AjustaCampoIndeterminado(&form);
  // The null field takes its box's ValueUnchecked, here "N", and the box follows. BLOQUEADO
  // already has a value and keeps it.
  EXPECT_EQ(cdsEditando.FieldByName(u"ATIVO"_qs)->AsString(), u"N"_qs);
  EXPECT_EQ(chkAtivo->checkState(), Qt::Unchecked);
  EXPECT_EQ(cdsEditando.FieldByName(u"BLOQUEADO"_qs)->AsString(), u"S"_qs);
  // VIP is null as well but has no box on the form: the adjustment goes through the boxes, not
  // through the dataset's fields.
  EXPECT_TRUE(cdsEditando.FieldByName(u"VIP"_qs)->IsNull());
  // A dataset that browses is not touched.
  EXPECT_EQ(cdsNavegando.State(), dsBrowse);
  EXPECT_TRUE(cdsNavegando.FieldByName(u"ATIVO"_qs)->IsNull());

  // A click toggles between the two values only.
  chkBloqueado->click();
  EXPECT_EQ(cdsEditando.FieldByName(u"BLOQUEADO"_qs)->AsString(), u"N"_qs);
  chkBloqueado->click();
  EXPECT_EQ(cdsEditando.FieldByName(u"BLOQUEADO"_qs)->AsString(), u"S"_qs);
  chkNavegando->click();
  // Unlike the adjustment, a click puts a browsing dataset into editing. From the indeterminate
  // state the first click gives the checked value.
  EXPECT_EQ(cdsNavegando.State(), dsEdit);
  EXPECT_EQ(cdsNavegando.FieldByName(u"ATIVO"_qs)->AsString(), u"S"_qs);

  // The Oracle client's registry repair has nothing to do here.
  Funcoes().VerificaNLSLang();
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());
}
