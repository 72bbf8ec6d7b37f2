<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>TDocumentPreviewController</name>
    <message numerus="yes">
        <source>Preview reads the first %n rows and shows them as the run will write them. Nothing is written.</source>
        <translation>
            <numerusform>Preview reads the first row and shows it as the run will write it. Nothing is written.</numerusform>
            <numerusform>Preview reads the first %n rows and shows them as the run will write them. Nothing is written.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1: %n rows read, as the run will write them (Extended JSON, each value with its type). Nothing was written.</source>
        <translation>
            <numerusform>%1: %n row read, as the run will write it (Extended JSON, each value with its type). Nothing was written.</numerusform>
            <numerusform>%1: %n rows read, as the run will write them (Extended JSON, each value with its type). Nothing was written.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TItemMapController</name>
    <message numerus="yes">
        <source>%n rows, %1 failed, %2</source>
        <translation>
            <numerusform>%n row, %1 failed, %2</numerusform>
            <numerusform>%n rows, %1 failed, %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TLogViewerForm</name>
    <message numerus="yes">
        <source>%n lines</source>
        <translation>
            <numerusform>%n line</numerusform>
            <numerusform>%n lines</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TMongoQueryForm</name>
    <message numerus="yes">
        <source>First %n records in %1 seconds. </source>
        <translation>
            <numerusform>First %n record in %1 seconds. </numerusform>
            <numerusform>First %n records in %1 seconds. </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n records in %1 seconds. </source>
        <translation>
            <numerusform>%n record in %1 seconds. </numerusform>
            <numerusform>%n records in %1 seconds. </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>More documents may follow: Load More reads the next %n.</source>
        <translation>
            <numerusform>More documents may follow: Load More reads the next %n.</numerusform>
            <numerusform>More documents may follow: Load More reads the next %n.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TReplaceCheck</name>
    <message numerus="yes">
        <source>The collection &quot;%1&quot; holds %n documents. Replace removes them and loads the rows of this run in their place. Run it?</source>
        <translation>
            <numerusform>The collection &quot;%1&quot; holds %n document. Replace removes it and loads the rows of this run in its place. Run it?</numerusform>
            <numerusform>The collection &quot;%1&quot; holds %n documents. Replace removes them and loads the rows of this run in their place. Run it?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&quot;%1&quot;: %n documents</source>
        <translation>
            <numerusform>&quot;%1&quot;: %n document</numerusform>
            <numerusform>&quot;%1&quot;: %n documents</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TSchemaChoiceController</name>
    <message numerus="yes">
        <source>%n of %1 ticked</source>
        <translation>
            <numerusform>%n of %1 ticked</numerusform>
            <numerusform>%n of %1 ticked</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TSqlForm</name>
    <message numerus="yes">
        <source>%n change(s) posted.</source>
        <translation>
            <numerusform>%n change posted.</numerusform>
            <numerusform>%n changes posted.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n bytes</source>
        <translation>
            <numerusform>%n byte</numerusform>
            <numerusform>%n bytes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n characters</source>
        <translation>
            <numerusform>%n character</numerusform>
            <numerusform>%n characters</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TTaskListForm</name>
    <message numerus="yes">
        <source>%n tasks, read at %1.</source>
        <translation>
            <numerusform>%n task, read at %1.</numerusform>
            <numerusform>%n tasks, read at %1.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TViewDataForm</name>
    <message numerus="yes">
        <source>%n Records</source>
        <translation>
            <numerusform>%n Record</numerusform>
            <numerusform>%n Records</numerusform>
        </translation>
    </message>
</context>
</TS>
