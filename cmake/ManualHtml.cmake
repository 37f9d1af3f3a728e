# cmake -DMARKDOWN=<markdown> -DINPUT=<manual.md> -DOUTPUT=<manual.html>
#       -DVERSION=<x.y.z> -P ManualHtml.cmake
# Turns the Markdown manual into one stand-alone HTML page: discount writes
# the body, this script adds the head and a small style sheet, so the page
# needs nothing beside it.
execute_process(COMMAND ${MARKDOWN} ${INPUT}
                OUTPUT_VARIABLE body RESULT_VARIABLE failed ERROR_VARIABLE errors)
if(failed OR body STREQUAL "")
    message(FATAL_ERROR "markdown could not convert ${INPUT}: ${errors}")
endif()
set(style [=[
body { font-family: sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em;
       line-height: 1.45; color: #242420; }
h1, h2, h3 { color: #6b1a12; }
h2 { border-bottom: 1px solid #ccc; padding-bottom: 0.2em; margin-top: 2em; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #bbb; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }
th { background: #eee; }
code, pre { background: #f4f4f0; }
pre { padding: 0.6em; overflow-x: auto; }
.version { color: #777; }
]=])
file(WRITE ${OUTPUT} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>Zyl Torvel — User Manual</title>
<style>${style}</style>
</head>
<body>
${body}
<p class=\"version\">Zyl Torvel ${VERSION}</p>
</body>
</html>
")
